// Owners of the GDI objects the window uses, so that nothing leaks when the
// window goes: fonts, brushes, a memory DC for measuring text, the paint DC,
// and the object a DC had selected before.
#pragma once

#include <windows.h>

#include <utility>

namespace gdi {

// One GDI object of type `Handle`, deleted with it.
template <typename Handle>
class Object
{
public:
    Object() = default;
    explicit Object(Handle object) : object_(object) {}
    ~Object() { Reset(); }
    Object(Object&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    Object& operator=(Object&& other) noexcept
    {
        if (this != &other) {
            Reset();
            object_ = std::exchange(other.object_, nullptr);
        }
        return *this;
    }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Handle Get() const { return object_; }

private:
    void Reset()
    {
        if (object_ != nullptr)
            DeleteObject(object_);
        object_ = nullptr;
    }
    Handle object_ = nullptr;
};

using Font = Object<HFONT>;
using Brush = Object<HBRUSH>;

// A DC compatible with the screen, for measuring text outside WM_PAINT.
class MemoryDC
{
public:
    MemoryDC() : dc_(CreateCompatibleDC(nullptr)) {}
    ~MemoryDC()
    {
        if (dc_ != nullptr)
            DeleteDC(dc_);
    }
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;

    HDC Get() const { return dc_; }

private:
    HDC dc_;
};

class PaintDC
{
public:
    explicit PaintDC(HWND window) : window_(window) { dc_ = BeginPaint(window_, &paint_); }
    ~PaintDC() { EndPaint(window_, &paint_); }
    PaintDC(const PaintDC&) = delete;
    PaintDC& operator=(const PaintDC&) = delete;

    HDC Get() const { return dc_; }
    const RECT& Dirty() const { return paint_.rcPaint; }

private:
    HWND window_;
    PAINTSTRUCT paint_{};
    HDC dc_ = nullptr;
};

// Selects an object into a DC for one scope and puts the previous one back.
class Selection
{
public:
    Selection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
    ~Selection() { SelectObject(dc_, previous_); }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;

private:
    HDC dc_;
    HGDIOBJ previous_;
};

}  // namespace gdi
