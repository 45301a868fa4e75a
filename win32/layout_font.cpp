#include "layout_font.h"

#include <cwchar>

#include "gdi.h"

namespace {

HFONT CreateFace(const wchar_t* face, int height, BYTE precision)
{
    return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, precision,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
}

// Whether `font`, as the mapper realised it on `dc`, is a bitmap face that
// lacks the character height (cell less internal leading) it was asked for.
bool BitmapLacksHeight(HDC dc, HFONT font, int characterHeight)
{
    const gdi::Selection selected(dc, font);
    TEXTMETRICW metrics{};
    if (!GetTextMetricsW(dc, &metrics) || (metrics.tmPitchAndFamily & (TMPF_VECTOR | TMPF_TRUETYPE)) != 0)
        return false;
    return metrics.tmHeight - metrics.tmInternalLeading != characterHeight;
}

// The outline face that stands in for a bitmap face: for MS Sans Serif its
// TrueType twin, made to its metrics; any other face by its own name.
const wchar_t* OutlineFace(const wchar_t* face)
{
    return wcscmp(face, L"MS Sans Serif") == 0 ? L"Microsoft Sans Serif" : face;
}

}  // namespace

HFONT CreateLayoutFont(const form_layout::Font& font, UINT dpi, HDC measuring)
{
    wchar_t face[LF_FACESIZE] = {};
    const int faceLength = MultiByteToWideChar(CP_ACP, 0, font.name.data(), static_cast<int>(font.name.size()),
                                               face, LF_FACESIZE - 1);
    face[faceLength] = L'\0';
    const int height = MulDiv(font.height, static_cast<int>(dpi), form_layout::DesignDpi);
    HFONT made = CreateFace(face, height, OUT_DEFAULT_PRECIS);
    if (made != nullptr && height < 0 && BitmapLacksHeight(measuring, made, -height)) {
        DeleteObject(made);
        made = CreateFace(OutlineFace(face), height, OUT_OUTLINE_PRECIS);
    }
    return made;
}
