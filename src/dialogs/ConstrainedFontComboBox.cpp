/*
 * Sets up a font list with rows of one fixed height and sizes its popup to the window each time it
 * opens. The delegate paints each row and reports its height, the proxy style turns off the
 * menu-like popup, and showPopup derives the number of rows from the same row height.
 */
#include "dialogs/ConstrainedFontComboBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

const int kRowHeight = 26;
const int kFamilyPixelSize = 14;
const int kTextInset = 8;
const int kMaxVisible = 12;
const int kMinVisible = 6;
const int kTallWindow = 345;
const int kMinListHeight = 160;

// Each family name in its own typeface, one compact size, no writing-system sample.
class CompactFontDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        // The height ignores the font, so a tall typeface cannot stretch its row and the row count
        // in showPopup stays right.
        return QSize(option.rect.width(), kRowHeight);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        painter->save();
        QColor penColor;
        if (opt.state & QStyle::State_Selected) {
            painter->fillRect(opt.rect, opt.palette.highlight());
            penColor = opt.palette.highlightedText().color();
        } else {
            penColor = opt.palette.text().color();
        }
        painter->setPen(penColor);
        // The row's text is itself the family name, so it serves as both the font and the string
        // drawn.
        QFont font(opt.text);
        font.setPixelSize(kFamilyPixelSize);
        painter->setFont(font);
        // Keeps oversized glyphs from spilling into the neighbouring rows; restore() brings the
        // former clip back.
        painter->setClipRect(opt.rect, Qt::ReplaceClip);
        painter->drawText(opt.rect.adjusted(kTextInset, 0, -kTextInset, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          opt.text);
        painter->restore();
    }
};

// Opens the list as a plain drop-down below the box instead of a menu laid over it.
class ComboListStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == QStyle::SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

ConstrainedFontComboBox::ConstrainedFontComboBox(QWidget* parent) : QFontComboBox(parent)
{
    setEditable(false);
    setInsertPolicy(QComboBox::NoInsert);
    setFontFilters(QFontComboBox::AllFonts);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(18);
    setMaxVisibleItems(kMaxVisible);
    setItemDelegate(new CompactFontDelegate(this));
    // A proxy over the application style; the parent owns it, so the base style must not be handed over.
    auto* listStyle = new ComboListStyle(QApplication::style()->name());
    listStyle->setParent(this);
    setStyle(listStyle);
    // Lets the list be wider than the box, so that long family names have room.
    view()->setMinimumWidth(280);
}

void ConstrainedFontComboBox::showPopup()
{
    const int h = window()->height();
    const int maxHeight = std::max(kMinListHeight, h);
    // A window 300 high gives (300 - 8) / 26 = 11 rows. One 150 high is counted as 160, which
    // gives 5 and is raised to 6, and 6 * 26 = 156 still fits in 160.
    const int visible = h > kTallWindow ? kMaxVisible : std::max(kMinVisible, (maxHeight - 8) / kRowHeight);
    setMaxVisibleItems(visible);
    view()->setMaximumHeight(maxHeight);
    // The view sits inside the popup's container, so both need the limit.
    if (QWidget* container = view()->parentWidget())
        container->setMaximumHeight(maxHeight);
    // Runs last because it works out the popup's geometry from the limits set above.
    QComboBox::showPopup();
}
