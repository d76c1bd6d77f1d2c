/*
 * Measures its height from the laid-out lines and sorts Return keys into line breaks and
 * submissions. Text, layout and repaint signals all lead to ajuster(), which takes the height from
 * sizeHint() and fixes it.
 */
#include "app/sheets/ChampTexte.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

// Raising m_max to at least lignesMin keeps the bounds in order, which std::clamp() in sizeHint()
// requires.
ChampTexte::ChampTexte(const QString &indication, int lignesMin, int lignesMax, QWidget *parent)
    : QPlainTextEdit(parent), m_min(lignesMin), m_max(std::max(lignesMin, lignesMax))
{
    setPlaceholderText(indication);
    setAccessibleName(indication);
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QPlainTextEdit::textChanged, this, &ChampTexte::ajuster);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, &ChampTexte::ajuster);
    // Lines are laid out at the field's real width only when it is painted: its height follows.
    connect(this, &QPlainTextEdit::updateRequest, this, &ChampTexte::ajuster, Qt::QueuedConnection);
    ajuster();
}

QSize ChampTexte::sizeHint() const
{
    // Lines as laid out at the present width (a wrapped line counts for each of its lines).
    int lignes = 0;
    // A block not yet laid out reports no lines; counting it as one keeps its place.
    for (QTextBlock b = document()->firstBlock(); b.isValid(); b = b.next())
        lignes += std::max(1, b.layout() ? b.layout()->lineCount() : 1);
    lignes = std::clamp(lignes, m_min, m_max);
    const int marges = contentsMargins().top() + contentsMargins().bottom()
                       + static_cast<int>(std::ceil(2 * document()->documentMargin()));
    return {QPlainTextEdit::sizeHint().width(), lignes * fontMetrics().lineSpacing() + marges};
}

void ChampTexte::ajuster()
{
    const int h = sizeHint().height();
    // Fixing the height can bring more layout and repaint signals back here; this test ends the
    // loop and keeps hauteurChangee() for real changes.
    if (height() != h || minimumHeight() != h) {
        setFixedHeight(h);
        emit hauteurChangee();
    }
    // With a spacing of 16, margins of 8 and m_max 8, seven lines give 120, under 128: no bar.
    // Eight give 136: a bar if needed.
    setVerticalScrollBarPolicy(h >= m_max * fontMetrics().lineSpacing() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void ChampTexte::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (e->modifiers() & (Qt::ShiftModifier | Qt::AltModifier)) {
            insertPlainText(QStringLiteral("\n"));
            e->accept();
            return;
        }
        emit soumis();
        // An ignored key event passes to the parent widget, and so reaches
        // Feuille::keyPressEvent().
        e->ignore();  // on to the sheet
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}
