/*
 * Runs a form's window from its creation to WM_DESTROY. Load registers the class, makes the
 * controls, creates the window and settles its dpi; ShowDesktopCentred then places and shows it.
 * The static Proc finds the object through the window's user data and passes messages to
 * OnMessage, which sends them on to painting, mouse routing, colours or accessibility. A mouse
 * move ends at one component, chosen by the capture or else by position. The dpi and the colours
 * are shared state, set before the code that sizes or paints with them.
 */
#include "tform.h"

#include <windowsx.h>

#include <stdexcept>

#include "creation_failed.h"
#include "decimal_mark.h"
#include "form_trace.h"
#include "show_exception.h"
#include "text_contrast.h"
#include "tform_accessibility.h"
#include "tlabel.h"
#include "tstatictext.h"
#include "wide_text.h"

namespace {

constexpr wchar_t FormClassName[] = L"TForm1";
// Without WS_THICKFRAME the user cannot resize the window, and without WS_VISIBLE it stays hidden
// until ShowDesktopCentred. WS_CLIPCHILDREN keeps the background fill in OnPaint off the static
// text's window.
constexpr DWORD FormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
// A tool-window frame; WS_EX_APPWINDOW keeps the application's button on the task bar.
constexpr DWORD FormExStyle = WS_EX_TOOLWINDOW | WS_EX_APPWINDOW;

form::Rgb ToRgb(COLORREF color)
{
    return {GetRValue(color), GetGValue(color), GetBValue(color)};
}

}  // namespace

TForm::TForm(std::string_view name)
    : TComponent(name),
      accessibility_(std::make_unique<TFormAccessibility>(static_cast<const ServedForm&>(*this)))
{
    // No window exists yet, so nothing is repainted; the colours and the brush are ready before
    // the first message can ask for them.
    ReadColors(false);
}

TForm::~TForm()
{
    // The controls were built with a reference to this form, so they go while its members are
    // still alive.
    controls_.clear();
    // window_ is not cleared on WM_DESTROY, so after a normal close it holds a stale handle;
    // IsWindow tells the two cases apart.
    if (window_ != nullptr && IsWindow(window_)) {
        // Still there only when start-up failed: detached first, so that no
        // handler runs (WM_DESTROY would post WM_QUIT, and the error box
        // that follows would close as soon as it opened).
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
}

std::size_t TForm::ControlIndex(std::string_view name) const
{
    for (std::size_t i = 0; i < controls_.size(); ++i)
        if (controls_[i]->Name() == name)
            return i;
    throw std::out_of_range("no control " + std::string(name));
}

HWND TForm::ControlWindow(std::size_t index) const
{
    // Labels are painted by the form and have no window, so they give null.
    const auto* staticText = dynamic_cast<const TStaticText*>(controls_[index].get());
    return staticText != nullptr ? staticText->Handle() : nullptr;
}

void TForm::ReadColors(bool repaint)
{
    // The face must be read first: the brush and the contrast of each own colour below depend on
    // it.
    face_ = form_trace::SystemColor(COLOR_BTNFACE);
    windowText_ = form_trace::SystemColor(COLOR_WINDOWTEXT);
    faceBrush_ = gdi::Brush(CreateSolidBrush(face_));
    ownColors_.clear();
    for (const form_layout::Control& layout : form_layout::Controls) {
        const form_layout::Font& font = layout.font;
        if (font.systemTextColor)
            continue;
        // The casts keep the low byte of each shift: 0x8040C0 splits into 0x80, 0x40 and 0xC0.
        const form::Rgb own{static_cast<std::uint8_t>(font.colorRgb >> 16), static_cast<std::uint8_t>(font.colorRgb >> 8),
                            static_cast<std::uint8_t>(font.colorRgb)};
        const form::Rgb legible = form::LegibleColor(own, ToRgb(face_), form::MinimumTextContrast);
        // Keyed by the layout's colour, so that TextColor can look up the painted one; the key is
        // 0xRRGGBB while the value is a COLORREF.
        ownColors_.emplace_back(font.colorRgb, RGB(legible.r, legible.g, legible.b));
    }
    // Comes after the list is filled, because the trace calls back into TextColor.
    form_trace::ColorsRead(*this);
    if (!repaint || window_ == nullptr)
        return;
    // No erase is asked for, as OnPaint fills the background itself. The static text has its own
    // window, clipped out of the form's, so it is invalidated separately.
    InvalidateRect(window_, nullptr, FALSE);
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
    // Also the answer for an own colour that is not in the list.
    return windowText_;
}

int TForm::Scaled(int pixelsAt96) const
{
    // MulDiv rounds to the nearest pixel: with a design dpi of 96, 15 pixels at 120 dpi are 18.75
    // and become 19.
    return MulDiv(pixelsAt96, static_cast<int>(dpi_), form_layout::DesignDpi);
}

SIZE TForm::OuterSize() const
{
    RECT frame{0, 0, Scaled(form_layout::ClientWidth), Scaled(form_layout::ClientHeight)};
    AdjustWindowRectExForDpi(&frame, FormStyle, FALSE, FormExStyle, dpi_);
    // The adjusted rectangle grows outwards from 0, 0, so its left and top are usually negative
    // and have to be subtracted.
    return SIZE{frame.right - frame.left, frame.bottom - frame.top};
}

void TForm::Load()
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    // The second press of a double click then arrives as WM_LBUTTONDBLCLK, which OnMessage treats
    // like any other press.
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = &TForm::Proc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, L"MAINICON");
    windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON,
                                                        GetSystemMetrics(SM_CXSMICON),
                                                        GetSystemMetrics(SM_CYSMICON), 0));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // Windows takes a system colour index plus one in place of a brush handle.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = FormClassName;
    if (RegisterClassExW(&windowClass) == 0)
        throw CreationFailed("The window class TForm1 could not be registered");

    // A first guess, needed to size the controls and the frame before there is a window to ask.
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
    // Clears any older error, so that a code found after a failure belongs to the creation.
    SetLastError(0);
    // The last argument hands this object to Proc, which picks it up in WM_NCCREATE.
    window_ = CreateWindowExW(FormExStyle, FormClassName, caption.text, FormStyle,
                              form_layout::StoredLeft, form_layout::StoredTop, outer.cx, outer.cy,
                              nullptr, nullptr, instance, this);
    if (window_ == nullptr)
        throw CreationFailed("The main window could not be created");
    // The dpi of the monitor the window landed on, which may differ from the system's.
    if (const UINT dpi = GetDpiForWindow(window_); dpi != 0 && dpi != dpi_) {
        dpi_ = dpi;
        for (const auto& control : controls_)
            control->Scale();
        const SIZE resized = OuterSize();
        SetWindowPos(window_, nullptr, 0, 0, resized.cx, resized.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Child windows need their parent, and by now the dpi is settled, so they are created last.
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
    // The virtual screen may start below zero: from -1920 and 3840 wide, a 400 pixel frame lands
    // at -1920 + 1720 = -200.
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN) + (GetSystemMetrics(SM_CXVIRTUALSCREEN) - width) / 2;
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN) + (GetSystemMetrics(SM_CYVIRTUALSCREEN) - height) / 2;
    SetWindowPos(window_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(window_, SW_SHOW);
    // Has the first WM_PAINT handled at once, so the form is painted before the trace reports it
    // as shown.
    UpdateWindow(window_);
    form_trace::Shown(*this);
}

void TForm::DoCreate()
{
    // Calling an empty std::function would throw, so an unbound event is skipped.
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
        // The static text gets its mouse messages in its own window, so only labels are tested
        // here. A point on no label belongs to the form itself.
        if (dynamic_cast<TLabel*>(control->get()) == nullptr)
            continue;
        const RECT bounds = (*control)->BoundsRect();
        if (PtInRect(&bounds, client))
            return **control;
    }
    return *this;
}

void TForm::MouseMove(TComponent& sender, HWND receiver, WPARAM keys, LPARAM position)
{
    POINT point{GET_X_LPARAM(position), GET_Y_LPARAM(position)};
    TComponent* target = &sender;
    // Only moves from the form's own window need a target looked up; from another receiver, sender
    // and point are used as they came.
    if (receiver == window_) {
        target = captured_ != nullptr ? captured_ : &ComponentAt(point);
        if (const auto* control = dynamic_cast<const TControl*>(target)) {
            // In the label's own coordinates.
            const RECT bounds = control->BoundsRect();
            // A point at 50, 30 over a label whose corner is at 40, 20 becomes 10, 10. Under
            // capture the pointer may be outside the label, so the result can be negative.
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
    // On no label this is the form itself, so a drag begun on the background stays with the form
    // even over labels.
    captured_ = &ComponentAt(POINT{GET_X_LPARAM(position), GET_Y_LPARAM(position)});
    SetCapture(window_);
}

void TForm::OnPaint()
{
    const gdi::PaintDC paint(window_);
    // The background first, where a longer text may have stood.
    FillRect(paint.Get(), &paint.Dirty(), faceBrush_.Get());
    // Painting in creation order puts later labels on top, which is the order ComponentAt assumes.
    // Labels outside the dirty area are skipped.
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
    // Stored before the controls are scaled, the same order as in Load.
    dpi_ = dpi;
    for (const auto& control : controls_)
        control->Scale();
    SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(window_, nullptr, TRUE);
}

LRESULT CALLBACK TForm::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* self = static_cast<TForm*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        // Set here because messages handled during creation use window_ before CreateWindowExW has
        // returned.
        self->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<TForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Some messages, such as WM_GETMINMAXINFO, come before WM_NCCREATE; those, and all that follow
    // the destructor's detaching, get the default handling.
    if (self == nullptr)
        return DefWindowProcW(window, message, wParam, lParam);
    return self->OnMessage(message, wParam, lParam);
}

LRESULT TForm::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEMOVE:
        MouseMove(*this, window_, wParam, lParam);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        OnLeftButtonDown(lParam);
        return 0;
    case WM_LBUTTONUP:
        // Releasing brings WM_CAPTURECHANGED, and that is where captured_ is cleared, so losing
        // the capture to another window ends the drag in the same way.
        if (GetCapture() == window_)
            ReleaseCapture();
        return 0;
    case WM_CAPTURECHANGED:
        captured_ = nullptr;
        return 0;
    case WM_MOUSEWHEEL: {
        bool handled = false;
        if (OnMouseWheel) {
            // Unlike the other mouse messages, the wheel reports its position in screen
            // coordinates.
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
        // The form keeps ownership of the brush; the static's background is painted with it.
        return reinterpret_cast<LRESULT>(faceBrush_.Get());
    }
    case WM_SYSCOLORCHANGE:
    case WM_THEMECHANGED:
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
        OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_DESTROY:
        // Done while the window still exists, before the quit message ends the loop.
        accessibility_->Disconnect();
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}
