#pragma once
// A text field that grows with its text between a least and a greatest number of lines, in the
// rounded-border look. Return alone submits it (the key goes on to the sheet, whose confirming
// button answers it); Shift or Alt with Return puts a line break in the text.
//
// Main thread.

#include <QPlainTextEdit>

class ChampTexte : public QPlainTextEdit {
    Q_OBJECT
public:
    ChampTexte(const QString &indication, int lignesMin, int lignesMax, QWidget *parent = nullptr);

    QString texte() const { return toPlainText(); }
    QSize sizeHint() const override;
    // As narrow as its container wants; as high as its lines.
    QSize minimumSizeHint() const override { return {60, sizeHint().height()}; }

signals:
    // Return was pressed alone.
    void soumis();
    // The field took the height of its lines (they changed, or their width did).
    void hauteurChangee();

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void ajuster();
    int m_min;
    int m_max;
};
