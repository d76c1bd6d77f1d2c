#pragma once
// The settings column's pane for the selected inline image: a stack of section cards
// whose controls call the editor's commands. The column makes it with the window's editor.
//
// Main thread.

#include <QWidget>

class Editeur;
class QVBoxLayout;

class ReglagesImage : public QWidget {
    Q_OBJECT
public:
    explicit ReglagesImage(Editeur &editeur, QWidget *parent = nullptr);

private:
    Editeur &m_editeur;
    QVBoxLayout *m_pile;
};
