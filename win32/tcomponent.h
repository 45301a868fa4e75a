// What the handlers get as Sender: the form or one of its controls, by its
// name in the layout, with the OnMouseMove it runs for a move routed to it.
#pragma once

#include <windows.h>

#include <functional>
#include <string_view>

class TComponent
{
public:
    explicit TComponent(std::string_view name) : name_(name) {}
    virtual ~TComponent() = default;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    std::string_view Name() const { return name_; }

    // Sender, the keys and buttons held (MK_*), and the position in Sender's
    // client coordinates.
    std::function<void(TComponent& Sender, WPARAM Shift, int X, int Y)> OnMouseMove;

private:
    std::string_view name_;
};
