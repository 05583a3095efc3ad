#pragma once
// A status bar of fixed-width panels, as the framework has it: text panels
// with an alignment, and owner-drawn panels that the program paints itself.
// The bar is drawn into a back buffer, so an owner-drawn panel can be
// repainted at once from inside a long loop without returning to the event
// loop.
#include <QImage>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "platform/base/Types.h"

class TStatusBar : public QWidget {
public:
    enum class Alignment {
        Left,
        Center,
        Right
    };
    struct Panel {
        int Width = 50;
        Alignment Align = Alignment::Left;
        bool OwnerDraw = false;
        std::string Text;
    };

    explicit TStatusBar(QWidget* parent = nullptr);

    int AddPanel(int width, Alignment align, bool ownerDraw = false);
    int PanelCount() const { return int(panels_.size()); }
    const Panel& Panels(int index) const { return panels_.at(size_t(index)); }
    void SetPanelText(int index, const std::string& text);
    // The panel's rectangle in bar coordinates (the last panel takes the rest
    // of the width when the bar is wider than the panels).
    TRect PanelRect(int index) const;

    // Draws an owner-drawn panel: the surface is the bar's back buffer in
    // QImage::Format_RGB32, the rectangle the panel's part of it.
    std::function<void(QImage& surface, int panel, const TRect& rect)> OnDrawPanel;

    // Redraws the bar into its back buffer and shows it now.
    void Repaint();
    // The bar as last drawn.
    const QImage& Surface() const { return surface_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void Render();
    std::vector<Panel> panels_;
    QImage surface_;
};
