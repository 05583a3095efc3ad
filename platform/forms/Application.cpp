/*
 * Owns the start-up windows and runs the message loop around the first of them. Since Qt's quit on
 * the last closed window is off, the loop ends through MainFormClosed.
 */
#include "platform/forms/Application.h"

#include <QCloseEvent>

#include "platform/forms/Guard.h"
#include "platform/forms/QtServices.h"

TApplication* Application = nullptr;

TApplication::TApplication(int& argc, char** argv, bool installQtServices) : QApplication(argc, argv)
{
    Application = this;
    setQuitOnLastWindowClosed(false);
    if (installQtServices) qtServices_ = std::make_unique<QtServices>();
    for (int i = 1; i < argc; ++i) params_.emplace_back(argv[i]);
}

TApplication::~TApplication()
{
    // Windows go first, while the services and the global Application pointer still exist.
    DestroyForms();
    qtServices_.reset();
    Application = nullptr;
}

void TApplication::Register(TForm* form, std::function<void()> clear) { forms_.push_back({form, std::move(clear)}); }

std::vector<TForm*> TApplication::Forms() const
{
    std::vector<TForm*> result;
    for (const auto& e : forms_) result.push_back(e.form);
    return result;
}

int TApplication::Run()
{
    TForm* main = MainForm();
    if (!main) return 0;
    running_ = true;
    RunGuarded([main] { main->Show(); });
    // The main window may have closed while showing (inside a modal splash).
    if (main->isVisible()) exec();
    running_ = false;
    return 0;
}

void TApplication::MainFormClosed()
{
    if (running_) QCoreApplication::exit(0);
}

void TApplication::DestroyForms()
{
    // Destroy runs on all windows before the first is deleted, so each still finds the others'
    // objects alive.
    for (auto& e : forms_) e.form->Destroy();
    while (!forms_.empty()) {
        Entry e = forms_.back();
        forms_.pop_back();
        // Nulls the global pointer before the delete, so code run by the destructor doesn't find a
        // half-destroyed window through it.
        e.clear();
        delete e.form;
    }
}

bool TApplication::notify(QObject* receiver, QEvent* e)
{
    try {
        return QApplication::notify(receiver, e);
    } catch (const std::exception& ex) {
        ShowException(ex);
    } catch (...) {
        ShowException(std::runtime_error("Unknown error"));
    }
    // An event whose handler threw is reported as not handled, and the loop goes on.
    return false;
}
