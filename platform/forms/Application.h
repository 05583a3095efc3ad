#pragma once
// The application object: the Qt application, the production services, and
// the windows created at start-up, in creation order. The first window
// created is the main window; closing it ends the message loop.
#include <QApplication>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/Form.h"

class QtServices;

class TApplication : public QApplication {
public:
    // installQtServices: false in tests, which install scripted ones.
    TApplication(int& argc, char** argv, bool installQtServices = true);
    ~TApplication() override;

    // Creates a window into its global pointer, registers it in creation
    // order and runs its FormCreate.
    template <class F>
    void CreateForm(F*& ref)
    {
        F* form = new F();
        ref = form;
        Register(form, [&ref] { ref = nullptr; });
        form->Create();
    }

    // The windows created so far, in creation order.
    std::vector<TForm*> Forms() const;
    TForm* MainForm() const { return forms_.empty() ? nullptr : forms_.front().form; }

    // Shows the main window and runs the message loop until it closes.
    int Run();
    // Destroys every created window, the last created first, and clears
    // their global pointers.
    void DestroyForms();

    // The command-line parameters after the program name.
    const std::vector<std::string>& Params() const { return params_; }
    void SetParams(std::vector<std::string> params) { params_ = std::move(params); }

    // Called by the main window when its close went through: ends Run.
    void MainFormClosed();

    // Last line of defence for handlers not run through RunGuarded.
    bool notify(QObject* receiver, QEvent* e) override;

private:
    struct Entry {
        TForm* form;
        std::function<void()> clear;
    };
    void Register(TForm* form, std::function<void()> clear);
    std::vector<Entry> forms_;
    std::vector<std::string> params_;
    bool running_ = false;
    std::unique_ptr<QtServices> qtServices_;
};

// The running application object (null before and after its life).
extern TApplication* Application;
