#include "shell/StartupForms.h"

#include "platform/forms/Application.h"
#include "shell/AboutForm.h"
#include "shell/MainForm.h"

void CreateStartupForms()
{
    Application->CreateForm(MainForm);   // 1
    Application->CreateForm(AboutForm);  // 3
}
