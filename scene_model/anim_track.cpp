/*
 * Reads an animation record's type and coefficients, logging them, then evaluates the resulting
 * linear or sine function of time.
 */
#include "scene_model/anim_track.h"

#include <cmath>

#include "base/byte_reader.h"
#include "base/console_text.h"

std::unique_ptr<AnimTrack> AnimTrack::parse(const uint8_t* body, int32_t size) {
    ByteReader reader(body, size);
    auto track = std::make_unique<AnimTrack>();
    track->type = reader.readByte(true, 0);
    // A body too short for its type byte gives no track and prints nothing.
    if (reader.overrun()) return nullptr;
    consoleText("ani type: %d\n", track->type);
    // Other types read no more and keep every coefficient at 0.
    if (track->type == kLinear) {
        track->rate = reader.readFloat(true, 0.0f);
        track->offset = reader.readFloat(true, 0.0f);
        if (reader.overrun()) return nullptr;
        consoleText("linear, %f, %f\n", track->rate, track->offset);
    } else if (track->type == kSine) {
        track->amplitude = reader.readFloat(true, 0.0f);
        track->frequency = reader.readFloat(true, 0.0f);
        track->phase = reader.readFloat(true, 0.0f);
        track->offset = reader.readFloat(true, 0.0f);
        if (reader.overrun()) return nullptr;
        consoleText("sine, %f, %f\n", track->amplitude, track->frequency);
    }
    return track;
}

float AnimTrack::evaluate(float t) const {
    switch (type) {
        case kLinear:
            // Formed in double before rounding. Example: rate 2 and offset 1 at t = 3 gives 7.
            return float(double(t) * rate + offset);
        case kSine:
            // The sine's argument is formed and taken in double; only the
            // result is rounded to float.
            return float(amplitude * std::sin(double(frequency) * t + phase) + offset);
        default:
            // Types without a formula give 0.
            return 0.0f;
    }
}
