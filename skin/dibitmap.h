// CDIBitmap: a device-independent picture (header, colour table, bottom-up rows) taken from
// a bitmap resource or a GDI bitmap, drawn whole, stretched or in part.
#pragma once

#include "framework/dc.h"

class CBmpPalette;

class CDIBitmap {
public:
    CDIBitmap();
    virtual ~CDIBitmap();
    CDIBitmap(const CDIBitmap&) = delete;
    CDIBitmap& operator=(const CDIBitmap&) = delete;

    // Copies a part one to one: the size comes from the destination; the source rectangle
    // gives the first column (left) and the row below the last one (bottom), counted from
    // the picture's top. Answers the scan lines drawn, 0 without a picture.
    virtual int DrawPart(CDC* dc, const CRect& destination, const CRect& source);
    virtual void DrawStretched(CDC* dc, int left, int top, int width, int height);
    virtual void Draw(CDC* dc, int left, int top);

    // Only while a picture is held.
    int GetWidth() const { return m_pInfo->bmiHeader.biWidth; }
    int GetHeight() const { return m_pInfo->bmiHeader.biHeight; }

    LPBYTE GetBits() const { return m_pBits; }
    RGBQUAD* GetColorTable() const;
    int GetNumColors() const;
    BOOL RebuildPalette();
    BOOL CreateFromBitmap(CDC* dc, CBitmap* bitmap);
    // A bitmap resource of the program (MAKEINTRESOURCE for a number).
    BOOL LoadFromResource(LPCSTR name);

protected:
    BITMAPINFO* m_pInfo = nullptr;
    LPBYTE m_pBits = nullptr;
    CBmpPalette* m_pPalette = nullptr;

private:
    void FreePicture();
    // Selects and realises the palette around a draw (no-op without one).
    CPalette* BeginPalette(CDC* dc);
    void EndPalette(CDC* dc, CPalette* previous);
};
