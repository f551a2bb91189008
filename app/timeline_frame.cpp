/*
 * Draws one timeline frame: the shot found at t lends its camera to a view of the published scene,
 * drawn at the shot's scene time.
 */
#include "app/timeline_frame.h"

#include "app/intro.h"
#include "render/direct_gl.h"
#include "scene/scene.h"
#include "scene/scene_drawing.h"

void renderTimelineFrame(const Timeline& timeline, float t) {
    directgl::viewport(0, 0, kViewportWidth, kViewportHeight);
    const TimelinePosition position = positionAt(timeline, t);
    Scene* shown = scene();
    // Every missing piece is checked before views is indexed.
    if (shown == nullptr || position.shot == nullptr || position.shot->view < 0 ||
        position.shot->view >= shown->views.count()) {
        clearWithoutView();
        return;
    }
    View& view = *shown->views[position.shot->view];
    view.eye = position.shot->eye;
    view.centre = position.shot->centre;
    view.up = position.shot->up;
    drawView(view, position.sceneTime);
}
