// A face realised at one pixel size and rendering mode, with its glyphs cached. Every text is
// Windows-1250, so the cache is a table of the 256 bytes, filled on first use.
#pragma once

#include "gdi/text/font_matcher.h"
#include "gdi/text/font_metrics.h"
#include "gdi/text/font_request.h"
#include "gdi/text/glyph.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

struct FT_FaceRec_;
struct FT_LibraryRec_;

namespace plat::gdi::text {

class Font {
public:
    // Opens the face of `location` for `request`; null when FreeType cannot open it. The
    // caller serialises calls that share `library` (face creation is not thread-safe). The
    // font keeps the library alive: a face must go before the library that made it.
    static std::unique_ptr<Font> open(std::shared_ptr<FT_LibraryRec_> library,
                                      const FaceLocation& location, const FontRequest& request);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const FontMetrics& metrics() const { return metrics_; }
    const std::string& family() const { return family_; }
    int pixel_size() const { return pixel_size_; } // the em size
    bool synthetic_bold() const { return synthetic_bold_; }

    // The glyph of one Windows-1250 byte. Safe to call from any thread.
    const Glyph& glyph(unsigned char byte) const;
    int advance(unsigned char byte) const { return glyph(byte).advance; }
    int text_width(std::string_view cp1250) const;

private:
    Font() = default;
    void load_metrics(const FontRequest& request);
    std::unique_ptr<Glyph> rasterise(unsigned char byte) const;

    std::shared_ptr<FT_LibraryRec_> library_;
    FT_FaceRec_* face_ = nullptr;
    std::string family_;
    int pixel_size_ = 0;
    bool synthetic_bold_ = false;
    bool synthetic_italic_ = false;
    bool antialiased_ = true;
    FontMetrics metrics_;

    mutable std::mutex rasterising_;
    mutable std::array<std::unique_ptr<Glyph>, 256> glyphs_;
    mutable std::array<std::atomic<const Glyph*>, 256> ready_{};
};

} // namespace plat::gdi::text
