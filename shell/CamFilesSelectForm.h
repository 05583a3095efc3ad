#pragma once
// The choice of camera files to add to a project among those a folder search
// found: each file with its frame synchronisation number, the files that
// carry one selected in advance. On OK the caller's list keeps the chosen
// files; on cancel it is left as it was.
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <string>
#include <vector>

#include "platform/forms/Form.h"

class TCamFilesSelectForm : public TForm {
public:
    TCamFilesSelectForm();

    QWidget* LeftPanel;
    QLabel* RootPathLabel;
    QLabel* FilesListLabel;
    QWidget* CenterPanel;
    QLabel* RootPathPanel;
    QListWidget* FilesListBox;
    QLabel* InfoPanel;
    QWidget* BottomPanel;
    QPushButton* AllBtn;
    QPushButton* InvertBtn;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;

    // The folder searched, without a trailing separator.
    std::string RootPath;
    // The caller's full file names; item i of the list stands for entry i.
    std::vector<std::string>* Files = nullptr;

    void ApplyLanguage();
    void FillList();
    void AllBtnClick();
    void InvertBtnClick();
    // Drops the files whose items are not selected, then closes with OK.
    void OkBtnClick();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;
};

extern TCamFilesSelectForm* CamFilesSelectForm;
