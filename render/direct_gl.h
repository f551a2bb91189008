#pragma once

// The few GL calls the intro makes beside the Renderer interface: the
// viewport of a frame, and the clear, projection and camera of a view. They
// act on the same current context.
namespace directgl {

void viewport(int x, int y, int width, int height);
void clearColourAndDepth(float red, float green, float blue, float alpha);
void enableDepthTest();
// Projection = perspective(fovY, aspect, near, far); the modelview matrix is
// then reset to the camera at eye looking at centre.
void perspective(double fovY, double aspect, double zNear, double zFar);
void lookAt(double eyeX, double eyeY, double eyeZ, double centreX, double centreY, double centreZ, double upX,
            double upY, double upZ);
// Waits until every GL command given so far has run (timing a frame's
// drawing apart from its read-back).
void finish();
// Reads the current colour buffer as RGBA rows, bottom row first.
void readPixels(int width, int height, unsigned char* rgba);

}  // namespace directgl
