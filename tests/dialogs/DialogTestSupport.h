#pragma once

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFontDatabase>
#include <QFrame>
#include <QImage>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <deque>
#include <functional>
#include <memory>

namespace dialog_test {

// The application as main sets it up: names, Fusion, the bundled fonts with the first one's family at
// 10 points. The settings store goes to a temporary folder, never the user's own.
inline void prepareApplication()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QCoreApplication::setOrganizationName(QStringLiteral("Brisvane"));
    QCoreApplication::setApplicationName(QStringLiteral("tessvar"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.1.353"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const char* const fonts[] = {":/fonts/resources/fonts/Proxima-Nova-Regular.ttf",
                                 ":/fonts/resources/fonts/Proxima-Nova-Semibold.ttf",
                                 ":/fonts/resources/fonts/JetBrainsMono-Regular.ttf",
                                 ":/fonts/resources/fonts/LabMono-Regular.otf",
                                 ":/fonts/resources/fonts/NotoSerif-Variable.ttf"};
    bool first = true;
    for (const char* path : fonts) {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(path));
        if (first && id >= 0) {
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (!families.isEmpty())
                QApplication::setFont(QFont(families.first(), 10));
        }
        first = false;
    }
    static QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
}

inline QString settingsFolder()
{
    return QFileInfo(QSettings().fileName()).absolutePath();
}

// Answers the modal boxes a dialog opens, one queued answer each, from a zero-delay timer polling in the
// box's own event loop. A modal box that no answer waits for is rejected and recorded, so a test never
// hangs and can tell that something unexpected was shown.
class ModalAnswerer {
public:
    using Answer = std::function<bool(QWidget*)>;

    ModalAnswerer()
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this]() { tick(); });
        m_timer.start();
    }

    void then(Answer answer) { m_answers.push_back(std::move(answer)); }
    int pending() const { return int(m_answers.size()); }
    const QStringList& unexpected() const { return m_unexpected; }
    // Title and text of every message box answered, in order.
    const QStringList& messages() const { return m_messages; }

    void pickColor(const QColor& color)
    {
        then([color](QWidget* modal) {
            auto* chooser = qobject_cast<QColorDialog*>(modal);
            if (!chooser)
                return false;
            chooser->setCurrentColor(color);
            chooser->accept();
            return true;
        });
    }
    void cancelColor()
    {
        then([](QWidget* modal) {
            auto* chooser = qobject_cast<QColorDialog*>(modal);
            if (!chooser)
                return false;
            chooser->reject();
            return true;
        });
    }
    void enterText(const QString& text)
    {
        then([text](QWidget* modal) {
            auto* input = qobject_cast<QInputDialog*>(modal);
            if (!input)
                return false;
            input->setTextValue(text);
            input->accept();
            return true;
        });
    }
    void cancelText()
    {
        then([](QWidget* modal) {
            auto* input = qobject_cast<QInputDialog*>(modal);
            if (!input)
                return false;
            input->reject();
            return true;
        });
    }
    void acknowledgeMessage()
    {
        then([this](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box)
                return false;
            m_messages << box->windowTitle() + QStringLiteral(" | ") + box->text();
            if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->reject();
            return true;
        });
    }

private:
    void tick()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (!m_answers.empty()) {
            if (m_answers.front()(modal))
                m_answers.pop_front();
            return;
        }
        QString what = QString::fromLatin1(modal->metaObject()->className());
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            what += QStringLiteral(": ") + box->windowTitle() + QStringLiteral(" | ") + box->text();
        m_unexpected << what;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }

    QTimer m_timer;
    std::deque<Answer> m_answers;
    QStringList m_unexpected;
    QStringList m_messages;
};

// Types into a field as a person does: everything selected and erased, then the keys, then Return
// (which finishes editing; the dialogs are not shown, so no default button reacts).
inline void retype(QLineEdit* edit, const QString& keys, bool finish = true)
{
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    if (!keys.isEmpty())
        QTest::keyClicks(edit, keys);
    if (finish)
        QTest::keyClick(edit, Qt::Key_Return);
}

// The colour a swatch shows, read back from its style sheet; invalid when it has none.
inline QColor swatchColor(const QFrame* swatch)
{
    static const QRegularExpression rgba(QStringLiteral("rgba\\((\\d+), (\\d+), (\\d+), (\\d+)\\)"));
    const QRegularExpressionMatch match = rgba.match(swatch->styleSheet());
    if (!match.hasMatch())
        return QColor();
    return QColor(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(),
                  match.captured(4).toInt());
}

inline QPalette lightPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(0xF3, 0xF3, 0xF3));
    p.setColor(QPalette::WindowText, QColor(0x1A, 0x1A, 0x1A));
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor(0xEE, 0xEE, 0xEE));
    p.setColor(QPalette::Text, QColor(0x1A, 0x1A, 0x1A));
    p.setColor(QPalette::Button, QColor(0xE9, 0xE9, 0xE9));
    p.setColor(QPalette::ButtonText, QColor(0x1A, 0x1A, 0x1A));
    p.setColor(QPalette::Highlight, QColor(0x00, 0x78, 0xD7));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::PlaceholderText, QColor(0x8A, 0x8A, 0x8A));
    return p;
}

inline QPalette darkPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x2B, 0x2B, 0x2B));
    p.setColor(QPalette::WindowText, QColor(0xE6, 0xE6, 0xE6));
    p.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
    p.setColor(QPalette::AlternateBase, QColor(0x26, 0x26, 0x26));
    p.setColor(QPalette::Text, QColor(0xE6, 0xE6, 0xE6));
    p.setColor(QPalette::Button, QColor(0x3A, 0x3A, 0x3A));
    p.setColor(QPalette::ButtonText, QColor(0xE6, 0xE6, 0xE6));
    p.setColor(QPalette::Highlight, QColor(0x50, 0xAA, 0xFF));
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::PlaceholderText, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Mid, QColor(0x60, 0x60, 0x60));
    return p;
}

// Saves a screenshot when TESSVAR_SCREENSHOT_DIR names a folder (for a person to look at).
inline void saveScreenshot(const QImage& image, const QString& name)
{
    const QString dir = qEnvironmentVariable("TESSVAR_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    image.save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

} // namespace dialog_test
