# Writes a C++ source that holds the bytes of one resource file and registers them with
# RegisterResource when the program starts.
# cmake -DINPUT=file -DOUTPUT=file.cpp -DTYPE=RT_BITMAP -DID=139 -DSKIP=14 -P embed_resource.cmake
# SKIP leaves out leading bytes (a .bmp file's 14-byte file header: a bitmap resource is the
# rest of the file). The bytes kept start the array, so the resource is 4-byte aligned, as the
# system's resources are: readers take its headers (BITMAPINFOHEADER) in place.
file(READ "${INPUT}" hex HEX)
math(EXPR skipped_digits "${SKIP} * 2")
string(SUBSTRING "${hex}" ${skipped_digits} -1 hex)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Sixteen bytes a line.
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
get_filename_component(name "${INPUT}" NAME)
file(WRITE "${OUTPUT}"
"// Generated from res/${name} by res/embed_resource.cmake; do not edit.
#include \"win32/resource.h\"

namespace {

alignas(4) const unsigned char kData[${size}] = {
    ${bytes}
};

const BOOL kRegistered = RegisterResource(${TYPE}, MAKEINTRESOURCEA(${ID}), kData, sizeof kData);

} // namespace
")
