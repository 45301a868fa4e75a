// The base of the suites whose compositor reports where its windows are and
// what they are called (sway, kwin): the window is where the compositor
// says, once that has settled, with the layout's title and client size.
#pragma once

#include <optional>

#include "compositor_test.h"
#include "error_box_test.h"

class ReportedWindowTest : public ErrorBoxTest
{
    Q_OBJECT

private slots:
    void compositorShowsTheWindow();

protected:
    virtual std::optional<compositor_test::CompositorWindow> AskCompositor() = 0;
    void FindWindow() override;
    bool CompositorReportsDialogs() const final { return true; }
};
