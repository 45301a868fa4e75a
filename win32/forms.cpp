/*
 * Builds the main window and its controls from the stored layout, scales them to the dpi, paints
 * the labels and passes mouse input to the handlers. Load comes before ShowDesktopCentred: it
 * makes and measures the controls, then the form's window, then the child windows inside it.
 * Labels have no window, so the form paints them and finds which one the mouse is over; a static
 * text has a window, whose procedure hands its moves to the same MouseMove. A new caption or dpi
 * leads through AutoSize to new bounds and then to a repaint.
 */
#include "forms.h"

#include <windowsx.h>

#include <algorithm>
#include <cwchar>
#include <exception>
#include <stdexcept>

#include "accessibility.h"
#include "decimal_mark.h"
#include "form_trace.h"
#include "text_contrast.h"

namespace {

constexpr wchar_t FormClassName[] = L"TForm1";
// Without a sizing border the user cannot change the client area. WS_CLIPCHILDREN keeps the
// background fill in OnPaint off the static text's window.
constexpr DWORD FormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
// A tool-window frame; WS_EX_APPWINDOW keeps the application's button on the task bar.
constexpr DWORD FormExStyle = WS_EX_TOOLWINDOW | WS_EX_APPWINDOW;
// Shared by AutoSize and Paint, so that the measured box fits the text as drawn.
constexpr UINT LabelTextFormat = DT_SINGLELINE | DT_EXPANDTABS | DT_LEFT | DT_TOP;

// The captions are 8-bit texts of the system's code page; this holds any of them.
struct WideText {
    wchar_t text[128];
    int length;
};

WideText Widen(const std::string& caption)
{
    WideText wide{};
    // Given an explicit length, the call writes no terminator, so one place is kept back for it.
    // It returns 0 when it fails, as for an empty caption or one that needs more than 127 wide
    // characters, and the result is then an empty text.
    wide.length = MultiByteToWideChar(CP_ACP, 0, caption.data(), static_cast<int>(caption.size()),
                                      wide.text, static_cast<int>(std::size(wide.text)) - 1);
    wide.text[wide.length] = L'\0';
    return wide;
}

// A negative height asks for a character height, a positive one for a cell height. The caller owns
// the font.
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
    // Vector and TrueType faces scale to the height asked for. Metrics that cannot be read count
    // as no lack, so the font already made is kept.
    if (!GetTextMetricsW(dc, &metrics) || (metrics.tmPitchAndFamily & (TMPF_VECTOR | TMPF_TRUETYPE)) != 0)
        return false;
    return metrics.tmHeight - metrics.tmInternalLeading != characterHeight;
}

// The outline face that stands in for a bitmap face: for MS Sans Serif its
// TrueType twin, made to its metrics; any other face by its own name.
const wchar_t* OutlineFace(const wchar_t* face)
{
    // The match is exact, case included. The result may be the argument itself, so it must not
    // outlive the caller's buffer.
    return wcscmp(face, L"MS Sans Serif") == 0 ? L"Microsoft Sans Serif" : face;
}

// The layout's face at the character height the dpi asks for. MS Sans Serif
// is a bitmap face with a few sizes made for 96 and 120 dpi: where none has
// that height (as at 144 dpi) the mapper hands back a smaller one, and the
// texts would not grow with the dpi. Then its outline twin draws them.
HFONT CreateLayoutFont(const form_layout::Font& font, UINT dpi, HDC measuring)
{
    wchar_t face[LF_FACESIZE] = {};
    const int faceLength = MultiByteToWideChar(CP_ACP, 0, font.name.data(), static_cast<int>(font.name.size()),
                                               face, LF_FACESIZE - 1);
    face[faceLength] = L'\0';
    // The sign survives the scaling: the readouts' -32 becomes -40 at 120 dpi and -48 at 144 dpi.
    const int height = MulDiv(font.height, static_cast<int>(dpi), form_layout::DesignDpi);
    HFONT made = CreateFace(face, height, OUT_DEFAULT_PRECIS);
    // The metrics give positive heights, hence -height. A positive height would mean the cell,
    // which BitmapLacksHeight does not compare.
    if (made != nullptr && height < 0 && BitmapLacksHeight(measuring, made, -height)) {
        DeleteObject(made);
        made = CreateFace(OutlineFace(face), height, OUT_OUTLINE_PRECIS);
    }
    return made;
}

// A COLORREF holds red in its lowest byte, the layout's 0xRRGGBB in its highest, so the two must
// not be mixed.
form::Rgb ToRgb(COLORREF color)
{
    return {GetRValue(color), GetGValue(color), GetBValue(color)};
}

RECT SizedRect(int left, int top, SIZE size)
{
    return RECT{left, top, left + size.cx, top + size.cy};
}

// The application's title: the executable's file name without its extension.
std::wstring ApplicationTitle()
{
    wchar_t path[MAX_PATH] = {};
    // The length leaves out the terminator; it is 0 on failure, which gives an empty title.
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring name(path, length);
    // Without a separator, npos + 1 wraps to 0 and nothing is erased.
    name.erase(0, name.find_last_of(L"\\/") + 1);
    // Only the last extension goes: "rate.v2.exe" gives "rate.v2". A name whose last dot comes
    // first is kept whole.
    if (const auto dot = name.find_last_of(L'.'); dot != std::wstring::npos && dot > 0)
        name.erase(dot);
    return name;
}

// A start-up step that failed: `what`, and the system's reason when it gave one.
std::runtime_error CreationFailed(const std::string& what)
{
    // Read before the strings are built, since their allocations may change the thread's last
    // error.
    const DWORD error = GetLastError();
    std::string message = what;
    char reason[256] = {};
    if (error != 0 && FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                     reason, sizeof reason, nullptr) > 0) {
        std::string text = reason;
        // Takes off the system text's own full stop and line break. With error 5 on an English
        // system, "X" becomes "X: Access is denied (error 5)."; with error 0 it is just "X.".
        text.erase(text.find_last_not_of(" \r\n.") + 1);
        message += ": " + text;
    }
    if (error != 0)
        message += " (error " + std::to_string(error) + ")";
    return std::runtime_error(message + ".");
}

}  // namespace

// --- TControl ------------------------------------------------------------------

TControl::TControl(TForm& form, const form_layout::Control& layout)
    : TComponent(layout.name), form_(form), layout_(layout), caption_(layout.caption)
{
}

// The font comes first, because AutoSize measures with it. Only the position is scaled from the
// layout; the size is measured afresh, so the layout's width and height are not read here.
void TControl::Scale()
{
    font_ = gdi::Font(CreateLayoutFont(layout_.font, form_.Dpi(), form_.MeasuringDC()));
    bounds_ = SizedRect(form_.Scaled(layout_.left), form_.Scaled(layout_.top), AutoSize());
}

void TControl::SetCaption(const std::string& caption)
{
    // An unchanged caption costs neither a measurement nor a repaint.
    if (caption == caption_)
        return;
    caption_ = caption;
    const RECT old = bounds_;
    bounds_ = SizedRect(bounds_.left, bounds_.top, AutoSize());
    // After the new bounds are set, since a static text moves its window to them.
    ApplyToWindow();
    // The old and the new area share their top-left corner: one rectangle
    // holds both, and one invalidation costs one request to the system.
    RECT both{};
    // When a readout shrinks from 54 to 36 pixels, the full 54 are invalidated, so the old last
    // digit is painted over.
    UnionRect(&both, &old, &bounds_);
    form_.Invalidate(both);
    form_trace::CaptionSet(*this);
}

// --- TLabel --------------------------------------------------------------------

SIZE TLabel::AutoSize() const
{
    // The bounding box of the text drawn on one line.
    const HDC dc = form_.MeasuringDC();
    const gdi::Selection font(dc, font_.Get());
    const WideText text = Widen(caption_);
    RECT box{0, 0, 0, 0};
    // DT_CALCRECT draws nothing: it writes the extent of the text, in the font selected above,
    // into the box.
    DrawTextW(dc, text.text, text.length, &box, LabelTextFormat | DT_CALCRECT);
    return SIZE{box.right - box.left, box.bottom - box.top};
}

void TLabel::ApplyToWindow()
{
    // The form paints labels; the invalidation is enough.
}

void TLabel::Paint(HDC dc) const
{
    // Opaque: the background first, so that a shorter text leaves nothing of a longer one.
    FillRect(dc, &bounds_, form_.FaceBrush());
    const gdi::Selection font(dc, font_.Get());
    SetTextColor(dc, form_.TextColor(layout_.font));
    // The fill above has already laid the background.
    SetBkMode(dc, TRANSPARENT);
    WideText text = Widen(caption_);
    RECT box = bounds_;
    DrawTextW(dc, text.text, text.length, &box, LabelTextFormat);
}

// --- TStaticText ------------------------------------------------------------------

TStaticText::~TStaticText()
{
    // A parent window takes its children with it when it is destroyed, so the handle may be dead
    // by now.
    if (window_ != nullptr && IsWindow(window_))
        DestroyWindow(window_);
}

SIZE TStaticText::AutoSize() const
{
    // The text's extent and four border widths (and heights) around it.
    const HDC dc = form_.MeasuringDC();
    const gdi::Selection font(dc, font_.Get());
    const WideText text = Widen(caption_);
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.text, text.length, &extent);
    // With one-pixel borders, a text of 306 by 20 pixels gives 310 by 24, the size stored in the
    // layout.
    return SIZE{extent.cx + 4 * GetSystemMetrics(SM_CXBORDER), extent.cy + 4 * GetSystemMetrics(SM_CYBORDER)};
}

void TStaticText::Scale()
{
    TControl::Scale();
    // There is no window yet at the first scaling in Load; CreateWindowIn then uses the font and
    // bounds set here.
    if (window_ != nullptr) {
        // The static draws with the handle it was last given, so it must be told of the new font.
        // FALSE asks for no redraw yet, as the new size follows.
        SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
        ApplyToWindow();
    }
}

void TStaticText::ApplyToWindow()
{
    // Before the window exists, the caption and bounds simply wait in the fields for
    // CreateWindowIn.
    if (window_ == nullptr)
        return;
    const WideText text = Widen(caption_);
    SetWindowTextW(window_, text.text);
    SetWindowPos(window_, nullptr, bounds_.left, bounds_.top, bounds_.right - bounds_.left,
                 bounds_.bottom - bounds_.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TStaticText::CreateWindowIn(HWND parent)
{
    const WideText text = Widen(caption_);
    // Cleared so that CreationFailed cannot report an error left by an earlier call.
    SetLastError(0);
    // SS_NOTIFY makes the static take mouse input; without it the hit test lets the mouse through
    // to the form, and Proc would see no moves.
    window_ = CreateWindowExW(0, L"STATIC", text.text, WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOTIFY,
                              bounds_.left, bounds_.top, bounds_.right - bounds_.left,
                              bounds_.bottom - bounds_.top, parent, nullptr, GetModuleHandleW(nullptr),
                              nullptr);
    if (window_ == nullptr)
        throw CreationFailed("The window of " + std::string(Name()) + " could not be created");
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
    // Must be stored before the procedure is replaced: Proc uses this pointer without testing it
    // for null.
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    staticProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TStaticText::Proc)));
}

LRESULT CALLBACK TStaticText::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<TStaticText*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_MOUSEMOVE:
        // The position is already relative to the static's own window, so MouseMove passes it on
        // unshifted.
        self->form_.MouseMove(*self, window, wParam, lParam);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // The static keeps the mouse until the left button is released.
        SetCapture(window);
        return 0;
    case WM_LBUTTONUP:
        if (GetCapture() == window)
            ReleaseCapture();
        return 0;
    default:
        // Painting, text and font stay with the system's own static procedure.
        return CallWindowProcW(self->staticProc_, window, message, wParam, lParam);
    }
}

// --- TForm -----------------------------------------------------------------------

TForm::TForm(std::string_view name)
    : TComponent(name), accessibility_(std::make_unique<TFormAccessibility>(*this))
{
    // There is no window to repaint yet, but the brush and colours are ready before the first
    // message arrives.
    ReadColors(false);
}

TForm::~TForm()
{
    // The controls go first, so each static text destroys its child window while the object its
    // procedure reads still exists.
    controls_.clear();
    if (window_ != nullptr && IsWindow(window_)) {
        // Still there only when start-up failed: detached first, so that no
        // handler runs (WM_DESTROY would post WM_QUIT, and the error box
        // that follows would close as soon as it opened).
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
}

// Throws for an unknown name, and for every name before Load has filled the list.
TControl& TForm::ControlNamed(std::string_view name) const
{
    for (const auto& control : controls_)
        if (control->Name() == name)
            return *control;
    throw std::out_of_range("no control " + std::string(name));
}

void TForm::ReadColors(bool repaint)
{
    face_ = form_trace::SystemColor(COLOR_BTNFACE);
    windowText_ = form_trace::SystemColor(COLOR_WINDOWTEXT);
    faceBrush_ = gdi::Brush(CreateSolidBrush(face_));
    // TextColor takes the first match, so pairs left from an earlier reading would hide the new
    // ones.
    ownColors_.clear();
    for (const form_layout::Control& layout : form_layout::Controls) {
        const form_layout::Font& font = layout.font;
        if (font.systemTextColor)
            continue;
        // Each cast keeps the low eight bits: 0x000080 gives red 0, green 0, blue 128.
        const form::Rgb own{static_cast<std::uint8_t>(font.colorRgb >> 16), static_cast<std::uint8_t>(font.colorRgb >> 8),
                            static_cast<std::uint8_t>(font.colorRgb)};
        const form::Rgb legible = form::LegibleColor(own, ToRgb(face_), form::MinimumTextContrast);
        // Kept under the layout's colour, by which TextColor looks up the colour to paint.
        ownColors_.emplace_back(font.colorRgb, RGB(legible.r, legible.g, legible.b));
    }
    form_trace::ColorsRead(*this);
    if (!repaint || window_ == nullptr)
        return;
    // No erase is asked for, since OnPaint fills the background itself.
    InvalidateRect(window_, nullptr, FALSE);
    // The form clips its children, so its own repaint does not reach the static's window. That one
    // is erased too, to take up the new face colour.
    for (const auto& control : controls_)
        if (const auto* staticText = dynamic_cast<const TStaticText*>(control.get()))
            InvalidateRect(staticText->Handle(), nullptr, TRUE);
}

COLORREF TForm::TextColor(const form_layout::Font& font) const
{
    if (!font.systemTextColor)
        for (const auto& [own, painted] : ownColors_)
            if (own == font.colorRgb)
                return painted;
    // Also the answer for an own colour that has no stored pair.
    return windowText_;
}

int TForm::Scaled(int pixelsAt96) const
{
    // Rounds to the nearest pixel: at 120 dpi, 24 becomes 30 and 13 becomes 16 (from 16.25).
    return MulDiv(pixelsAt96, static_cast<int>(dpi_), form_layout::DesignDpi);
}

SIZE TForm::OuterSize() const
{
    RECT frame{0, 0, Scaled(form_layout::ClientWidth), Scaled(form_layout::ClientHeight)};
    // Moves the left and top edges below zero to make room for the frame, so the size is taken
    // from differences. The styles must be those the window is created with.
    AdjustWindowRectExForDpi(&frame, FormStyle, FALSE, FormExStyle, dpi_);
    return SIZE{frame.right - frame.left, frame.bottom - frame.top};
}

void TForm::Load()
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = &TForm::Proc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, L"MAINICON");
    windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON,
                                                        GetSystemMetrics(SM_CXSMICON),
                                                        GetSystemMetrics(SM_CYSMICON), 0));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // A system colour stands here as its index plus one, because zero would mean no background
    // brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = FormClassName;
    if (RegisterClassExW(&windowClass) == 0)
        throw CreationFailed("The window class TForm1 could not be registered");

    // A first guess: the controls are measured before there is a window to ask.
    dpi_ = GetDpiForSystem();
    for (const form_layout::Control& layout : form_layout::Controls) {
        if (layout.kind == form_layout::Kind::Label)
            controls_.push_back(std::make_unique<TLabel>(*this, layout));
        else
            controls_.push_back(std::make_unique<TStaticText>(*this, layout));
        controls_.back()->Scale();
    }

    const WideText caption = Widen(std::string(form_layout::Caption));
    const SIZE outer = OuterSize();
    SetLastError(0);
    // The form travels as the creation parameter, which Proc picks up at WM_NCCREATE, so messages
    // sent during creation already reach it. The window stays hidden until ShowDesktopCentred.
    window_ = CreateWindowExW(FormExStyle, FormClassName, caption.text, FormStyle,
                              form_layout::StoredLeft, form_layout::StoredTop, outer.cx, outer.cy,
                              nullptr, nullptr, instance, this);
    if (window_ == nullptr)
        throw CreationFailed("The main window could not be created");
    // The dpi of the monitor the window landed on, which may differ from the system's.
    if (const UINT dpi = GetDpiForWindow(window_); dpi != 0 && dpi != dpi_) {
        // Set before the loop and OuterSize, which both scale by it.
        dpi_ = dpi;
        for (const auto& control : controls_)
            control->Scale();
        const SIZE resized = OuterSize();
        SetWindowPos(window_, nullptr, 0, 0, resized.cx, resized.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Made last: the children need the parent's handle, and by now their fonts and bounds have
    // their final dpi.
    for (const auto& control : controls_)
        if (auto* staticText = dynamic_cast<TStaticText*>(control.get()))
            staticText->CreateWindowIn(window_);
}

void TForm::ShowDesktopCentred()
{
    RECT frame{};
    GetWindowRect(window_, &frame);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    // Centres on the whole desktop of all monitors, whose origin can be negative. With a second
    // 1920-pixel monitor to the left, a window 370 wide goes to -1920 + (3840 - 370) / 2 = -185.
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN) + (GetSystemMetrics(SM_CXVIRTUALSCREEN) - width) / 2;
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN) + (GetSystemMetrics(SM_CYVIRTUALSCREEN) - height) / 2;
    SetWindowPos(window_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(window_, SW_SHOW);
    // Paints at once instead of waiting for the message loop, so the form has been drawn when the
    // trace is told.
    UpdateWindow(window_);
    form_trace::Shown(*this);
}

void TForm::DoCreate()
{
    if (OnCreate)
        RunGuarded([this] { OnCreate(*this); });
}

void TForm::Invalidate(const RECT& area) const
{
    InvalidateRect(window_, &area, FALSE);
}

TComponent& TForm::ComponentAt(POINT client)
{
    // The last label in the order of creation lies on top.
    for (auto control = controls_.rbegin(); control != controls_.rend(); ++control) {
        // A static text gets the mouse through its own window.
        if (dynamic_cast<TLabel*>(control->get()) == nullptr)
            continue;
        const RECT bounds = (*control)->BoundsRect();
        // The right and bottom edges lie outside: a label at 72, 36 pixels wide, is hit from 72 to
        // 107.
        if (PtInRect(&bounds, client))
            return **control;
    }
    return *this;
}

void TForm::MouseMove(TComponent& sender, HWND receiver, WPARAM keys, LPARAM position)
{
    // Read as signed values, since a captured mouse can be left of or above the window.
    POINT point{GET_X_LPARAM(position), GET_Y_LPARAM(position)};
    TComponent* target = &sender;
    if (receiver == window_) {
        // While the button is held, the component pressed gets the moves wherever the mouse is.
        // Moves that came through a static's window skip this and keep their sender.
        target = captured_ != nullptr ? captured_ : &ComponentAt(point);
        if (const auto* control = dynamic_cast<const TControl*>(target)) {
            // In the label's own coordinates.
            const RECT bounds = control->BoundsRect();
            // For a label at 72, 128, the client point 80, 130 becomes 8, 2. During capture the
            // result may be negative or past the label's size.
            point.x -= bounds.left;
            point.y -= bounds.top;
        }
    }
    form_trace::MoveRouted(*target, receiver, position);
    if (target->OnMouseMove)
        RunGuarded([&] { target->OnMouseMove(*target, keys, point.x, point.y); });
}

void TForm::OnLeftButtonDown(LPARAM position)
{
    // Remembered until WM_CAPTURECHANGED. The system captures for a window only, so the label
    // within it has to be kept here.
    captured_ = &ComponentAt(POINT{GET_X_LPARAM(position), GET_Y_LPARAM(position)});
    SetCapture(window_);
}

void TForm::OnPaint()
{
    const gdi::PaintDC paint(window_);
    // The background first, where a longer text may have stood.
    FillRect(paint.Get(), &paint.Dirty(), faceBrush_.Get());
    // Painted in the order of creation, so a later label covers an earlier one, as ComponentAt
    // assumes. Labels clear of the dirty area are skipped.
    for (const auto& control : controls_) {
        const auto* label = dynamic_cast<const TLabel*>(control.get());
        RECT overlap{};
        const RECT bounds = control->BoundsRect();
        if (label != nullptr && IntersectRect(&overlap, &bounds, &paint.Dirty()))
            label->Paint(paint.Get());
    }
}

void TForm::OnDpiChanged(UINT dpi, const RECT& suggested)
{
    // Changed before the controls are scaled, since they read it for their fonts and positions.
    dpi_ = dpi;
    for (const auto& control : controls_)
        control->Scale();
    // The system's suggested rectangle is used as it stands, in screen coordinates, rather than a
    // size from OuterSize.
    SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(window_, nullptr, TRUE);
}

LRESULT CALLBACK TForm::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* self = static_cast<TForm*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        // CreateWindowExW has not returned yet, but OnMessage already needs the handle for the
        // messages that follow.
        self->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<TForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Null for messages that come before WM_NCCREATE, and after the destructor has detached the
    // form.
    if (self == nullptr)
        return DefWindowProcW(window, message, wParam, lParam);
    return self->OnMessage(message, wParam, lParam);
}

LRESULT TForm::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A case that returns has dealt with the message; one that breaks leaves the rest to
    // DefWindowProcW.
    switch (message) {
    case WM_MOUSEMOVE:
        MouseMove(*this, window_, wParam, lParam);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        OnLeftButtonDown(lParam);
        return 0;
    case WM_LBUTTONUP:
        if (GetCapture() == window_)
            ReleaseCapture();
        return 0;
    case WM_CAPTURECHANGED:
        // Reached after the form's own release as well as when another window takes the mouse, so
        // a single place ends the label's hold.
        captured_ = nullptr;
        return 0;
    case WM_MOUSEWHEEL: {
        bool handled = false;
        if (OnMouseWheel) {
            // Unlike a move's position, the wheel's is in screen coordinates, and it is passed on
            // that way.
            const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            RunGuarded([&] {
                OnMouseWheel(*this, GET_KEYSTATE_WPARAM(wParam), GET_WHEEL_DELTA_WPARAM(wParam), at, handled);
            });
        }
        if (handled)
            return 0;
        break;
    }
    case WM_PAINT:
        OnPaint();
        // Once the paint is over: an in-context hook runs inside the call.
        accessibility_->CheckReadouts();
        return 0;
    case WM_CTLCOLORSTATIC: {
        const HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, TextColor(form_layout::Controls[form_layout::StaticText1Index].font));
        SetBkColor(dc, face_);
        // The static paints its background with this brush after the call returns, so the form
        // keeps it as a member.
        return reinterpret_cast<LRESULT>(faceBrush_.Get());
    }
    case WM_SYSCOLORCHANGE:
    case WM_THEMECHANGED:
        // Read again before the default handling, so that the repaints to come use the new
        // colours.
        ReadColors(true);
        break;
    case WM_GETOBJECT:
        if (const auto answer = accessibility_->OnGetObject(wParam, lParam))
            return *answer;
        break;
    case WM_TIMER:
        if (accessibility_->OnTimer(wParam))
            return 0;
        break;
    case WM_SETTINGCHANGE:
        // Any change of settings: the decimal mark again, from the user's locale.
        SetThreadLocale(LOCALE_USER_DEFAULT);
        LoadDecimalMark();
        break;
    case WM_DPICHANGED:
        // The rectangle belongs to the system and is read only during this message.
        OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_DESTROY:
        // Clients may hold the accessible objects longer than the window lives, so they are cut
        // off first. The quit message then ends the loop in RunApplication.
        accessibility_->Disconnect();
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

void ShowException(const char* message)
{
    // Worked out at the first call and kept for later ones.
    static const std::wstring title = ApplicationTitle();
    // A handler may fail while the mouse is captured; the box could not be clicked properly if the
    // form kept it.
    ReleaseCapture();
    wchar_t text[512] = {};
    MultiByteToWideChar(CP_ACP, 0, message, -1, text, static_cast<int>(std::size(text)) - 1);
    // The form, once shown, is the owner: it takes no input while the box is up.
    HWND owner = GetActiveWindow();
    MessageBoxW(owner, text, title.c_str(), MB_OK | MB_ICONERROR);
}
