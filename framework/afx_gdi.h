// The framework's drawing classes in one include.
#pragma once

#include "framework/bitmap.h"
#include "framework/brush.h"
#include "framework/dc.h"
#include "framework/font.h"
#include "framework/gdi_object.h"
#include "framework/geometry.h"
#include "framework/palette.h"
#include "framework/rgn.h"
