// The measures of a realised font, in whole pixels, as a text-metrics record reports them.
#pragma once

namespace plat::gdi::text {

struct FontMetrics {
    int height = 0; // cell height: ascent + descent
    int ascent = 0;
    int descent = 0;
    int internal_leading = 0; // cell height minus the em size
    int external_leading = 0; // extra space the font recommends between lines
    int average_char_width = 0;
    int max_char_width = 0;
    int weight = 400; // the weight drawn, synthesised bold included
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    bool fixed_pitch = false;
    int underline_offset = 1; // rows below the baseline to the underline's top
    int underline_thickness = 1;
    int strikeout_offset = 0; // rows above the baseline to the strike line's top
    int strikeout_thickness = 1;
};

} // namespace plat::gdi::text
