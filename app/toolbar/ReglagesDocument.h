#pragma once
// The settings column's pane for the document's page: paper, orientation, margins, columns, header and footer: a stack of section cards
// whose controls call the editor's commands. The column makes it with the window's editor.
//
// Main thread.

#include <QWidget>

class Editeur;
class QVBoxLayout;

class ReglagesDocument : public QWidget {
    Q_OBJECT
public:
    explicit ReglagesDocument(Editeur &editeur, QWidget *parent = nullptr);

private:
    Editeur &m_editeur;
    QVBoxLayout *m_pile;
};
