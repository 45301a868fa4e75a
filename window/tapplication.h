// The application object: creates and owns the forms, delivers every event
// with uncompressed mouse moves (the hover moves from a motion source where
// one can start), reports exceptions that escape a handler in an error
// box and goes on, reloads the decimal mark when the locale changes, and ends
// the program with one line and status 1 when the display server goes away.
#pragma once

#include <QApplication>

#include <exception>
#include <memory>
#include <vector>

#include "application.h"
#include "motion_source.h"
#include "tform.h"

class TApplication : public QApplication
{
    Q_OBJECT

public:
    TApplication(int& argc, char** argv, MotionSourceUse motionSourceUse = MotionSourceUse::WhereAvailable);
    ~TApplication() override;

    // Creates a form owned by the application and stores it in `reference`
    // before anything else runs, scales it to the screen, then runs its OnCreate (an exception from
    // it is reported and the form is still shown), shows it centred and
    // attaches a motion source to it where one is wanted and can start.
    template <class Form>
    void CreateForm(Form*& reference)
    {
        auto form = std::make_unique<Form>();
        reference = form.get();
        forms_.push_back(std::move(form));
        reference->ScaleToScreen();
        try {
            reference->DoCreate();
        } catch (const std::exception& error) {
            HandleException(error);
        }
        reference->ShowDesktopCentred();
        AttachMotionSource(*reference);
    }

    bool notify(QObject* receiver, QEvent* event) override;

    // Cancels any mouse capture and shows the exception's message in a box
    // with one OK button, headed by the application's title.
    void HandleException(const std::exception& error);

protected:
    bool event(QEvent* event) override;

private:
    void ReloadLocale();
    void AttachMotionSource(TForm& form);

    MotionSourceUse motionSourceUse_;
    std::vector<std::unique_ptr<TForm>> forms_;
    std::vector<std::unique_ptr<MotionSource>> motionSources_;  // go before the forms
    std::unique_ptr<QObject> displayWatch_;  // ends the program when the display goes
};
