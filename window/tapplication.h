// The application object: creates and owns the forms, delivers every event
// with uncompressed mouse moves, reports exceptions that escape a handler in
// an error box and goes on, and reloads the decimal mark when the locale
// changes.
#pragma once

#include <QApplication>

#include <exception>
#include <memory>
#include <vector>

#include "tform.h"

class TApplication : public QApplication
{
    Q_OBJECT

public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    // Creates a form owned by the application and stores it in `reference`
    // before anything else runs, scales it to the screen, then runs its OnCreate (an exception from
    // it is reported and the form is still shown) and shows it centred.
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
    }

    bool notify(QObject* receiver, QEvent* event) override;

    // Cancels any mouse capture and shows the exception's message in a box
    // with one OK button, headed by the application's title.
    void HandleException(const std::exception& error);

protected:
    bool event(QEvent* event) override;

private:
    void ReloadLocale();

    std::vector<std::unique_ptr<TForm>> forms_;
#ifdef Q_OS_WIN
    std::unique_ptr<class SettingChangeFilter> settingChangeFilter_;
#endif
};
