#include "platform/forms/CaretStyle.h"

#include <QApplication>
#include <QProxyStyle>
#include <QWidget>

namespace {

class CaretWhereKeysGo : public QProxyStyle {
public:
    // The style the application has, by name: a proxy owns its base.
    CaretWhereKeysGo() : QProxyStyle(QApplication::style()->name()) {}

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        // A line edit asks with its state alone, without naming itself.
        if (metric == PM_TextCursorWidth && (widget || option) &&
            !(widget ? widget->hasFocus() : bool(option->state & State_HasFocus)))
            return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

}  // namespace

void ShowCaretOnlyWhereKeysGo()
{
    if (!qApp || dynamic_cast<CaretWhereKeysGo*>(QApplication::style())) return;
    QApplication::setStyle(new CaretWhereKeysGo);
}
