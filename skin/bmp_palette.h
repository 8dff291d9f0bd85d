// CBmpPalette: the logical palette of a picture of 8 bits a pixel or less.
#pragma once

#include "framework/palette.h"

class CDIBitmap;

class CBmpPalette : public CPalette {
public:
    explicit CBmpPalette(const CDIBitmap* picture);
};
