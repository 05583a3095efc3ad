#pragma once
// The files on the camera's memory card: the list as the camera reports
// it, fetching the selected files into a project window as thermograms,
// deleting files and formatting the card. Shown modally by the camera
// window while the link is in its SD-card state, in which every reply comes
// here; ticked while visible for the time-outs.
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "core/device/SDFilesList.h"
#include "platform/forms/Form.h"
#include "view/MDIChild.h"

enum TSDState : std::uint8_t {
    sdIdle,
    sdListing,
    sdFetching,
    sdDeleting,
    sdFormatting,
    sdBreaking,
    sdFailed
};

class TSDFilesBrowserForm : public TForm {
public:
    TSDFilesBrowserForm();

    // Components.
    QLabel* StatusPanel;
    QTreeWidget* FilesListView;
    QPushButton *GetFilesListBtn, *GetFileBtn, *DeleteFilesBtn, *FormatBtn, *BreakBtn, *CloseBtn;
    QLabel *TotalDescLabel, *TotalLabel, *SelectedDescLabel, *SelectedLabel;

    // Waits in the listing, fetching and breaking states, and in the
    // deleting and formatting states, before the camera counts as silent.
    static constexpr std::uint32_t ListTimeOutMs = 300000;
    static constexpr std::uint32_t EraseTimeOutMs = 120000;

    // The project window that takes the fetched files; it clears itself
    // when the window closes. Not owned.
    QPointer<TMDIChild> OutputWindow;
    TSDState State = sdIdle;
    std::uint32_t StepTime = 0;
    VSDFilesList FilesList;
    std::int32_t FetchIndex = -1;
    // The status line: the language text id shown (0: none yet) and its colour.
    int StatusId = 0;
    std::uint32_t StatusColour = 0;

    // Shows the browser modally: 2 when closed by the user, 3 when the
    // camera link closed meanwhile. The camera window's entry.
    int Execute() { return ShowModal(); }

    // A reply of the camera; true when the browser took the element's kind
    // in its state.
    bool ProcessTag(const byte* element);
    void TimerTick();

    void SetState(TSDState state, std::uint32_t colour, int textId = 0, const std::string& text = {});
    void UpdateControls();
    void FillList();
    // The rows selected when the running fetch or deletion started, in list order.
    std::vector<int> SelectedRows;
    // Takes the list view's selection into SelectedRows.
    void TakeSelection();
    // The list entry of the n-th of SelectedRows; null outside them.
    const VSDFileInfo* GetSelectedFile(int n) const;
    int SelectedCount() const;
    bool GetNextFile();
    bool StoreFile(const byte* element);
    // The link went during a fetch: the user is told, once the browser has
    // closed, which files were not fetched (the one asked for and those after it).
    void TellFilesNotFetched();

    void GetFilesListBtnClick();
    void GetFileBtnClick();
    void DeleteFilesBtnClick();
    void FormatBtnClick();
    void BreakBtnClick();
    void CloseBtnClick();
    void FilesListViewChange();
    void ApplyLanguage();

    // "1 KB": whole kilobytes, rounded down.
    static std::string SizeText(std::uint32_t bytes);

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;

private:
    bool SendOrder(std::uint32_t order);
    bool SendObject(std::uint32_t order, const VTagObject& object);
    void RequestList();
};

extern TSDFilesBrowserForm* SDFilesBrowserForm;
