#pragma once

#include "app/AppStartup.h"

#include "ModalAnswerer.h"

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

inline QString settingsFolder()
{
    return QFileInfo(QSettings().fileName()).absolutePath();
}

using ModalAnswerer = tessvar_test::ModalAnswerer;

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
