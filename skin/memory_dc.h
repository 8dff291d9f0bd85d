// CMemoryDC: stands in for a target device context during one paint. Everything drawn into
// it is copied to the target in one block transfer when it is destroyed, so a paint in
// several steps shows only as its finished result.
#pragma once

#include "framework/dc.h"

class CMemoryDC : public CDC {
public:
    // Covers the target's clip box, narrowed to `rect` when one is given.
    explicit CMemoryDC(CDC* target, const RECT* rect = nullptr);
    ~CMemoryDC() override;

private:
    CBitmap m_bitmap;
    CBitmap* m_pOldBitmap = nullptr;
    CFont* m_pOldFont = nullptr;
    CDC* m_pDC = nullptr;
    CRect m_rect;
};
