/*
 * Reads part of an output through the renderer and repacks it as RGB bytes, top row first. The
 * rectangle goes from desktop units to device pixels before the read, and a bottom-up row order is
 * undone after it.
 */
#include "rig.h"

#include <pixman.h>

namespace rig {

std::vector<std::uint8_t> ReadPixels(weston_output *output, const Region &region)
{
    const int scale = output->current_scale;
    // Past this check the offsets from the output's corner cannot be negative, which the unsigned
    // casts below rely on.
    if (region.width <= 0 || region.height <= 0 || region.x < output->x || region.y < output->y
        || region.x + region.width > output->x + output->width
        || region.y + region.height > output->y + output->height)
        return {};
    const auto width = static_cast<std::uint32_t>(region.width * scale);
    const auto height = static_cast<std::uint32_t>(region.height * scale);
    auto top = static_cast<std::uint32_t>((region.y - output->y) * scale);
    // A renderer that reads bottom up (GL) numbers the rows from the bottom.
    const bool flipped = (output->compositor->capabilities & WESTON_CAP_CAPTURE_YFLIP) != 0;
    // With a mode height of 1080, a top of 100 and a height of 50, the read starts at row 930 from
    // the bottom.
    if (flipped)
        top = static_cast<std::uint32_t>(output->current_mode->height) - top - height;
    std::vector<std::uint32_t> words(static_cast<std::size_t>(width) * height);
    weston_renderer *renderer = output->compositor->renderer;
    if (renderer->read_pixels(output, PIXMAN_x8r8g8b8, words.data(),
                              static_cast<std::uint32_t>((region.x - output->x) * scale), top,
                              width, height)
        != 0)
        return {};
    std::vector<std::uint8_t> rgb;
    rgb.reserve(words.size() * 3);
    for (std::uint32_t row = 0; row < height; ++row) {
        // Of 50 flipped rows, row 0 comes from row 49 of the words.
        const std::size_t from = static_cast<std::size_t>(flipped ? height - 1 - row : row) * width;
        for (std::size_t i = from; i < from + width; ++i) {
            rgb.push_back(static_cast<std::uint8_t>(words[i] >> 16));
            rgb.push_back(static_cast<std::uint8_t>(words[i] >> 8));
            rgb.push_back(static_cast<std::uint8_t>(words[i]));
        }
    }
    return rgb;
}

} // namespace rig
