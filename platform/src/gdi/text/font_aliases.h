// The project's own fontconfig rules (platform/fonts/tlg-fonts.conf), compiled in.
#pragma once

namespace plat::gdi::text {

const char* font_aliases_conf();

} // namespace plat::gdi::text
