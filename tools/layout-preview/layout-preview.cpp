// layout-preview IN.docx OUT.pdf
//
// Reads the body of IN with the .docx reader, lays it out into pages of the document's own
// size and margins (one text container per page, as many pages as the text needs, page,
// column and section breaks ending their page) and paints every page into OUT with
// QPdfWriter. Screen-only marks are left out. Margins that leave less than 40 pt of text
// width or height keep that much, as the page canvas does. Exit code 0 on success, 1 on a reading or writing error
// (French message on stderr), 2 on wrong arguments.

#include "Word/modele/ErreurWord.h"
#include "Word/modele/FormatPage.h"
#include "Word/lecteur/LecteurDocx.h"
#include "Word/polices/Polices.h"
#include "Word/polices/Symboles.h"
#include "platform/layout/Fonts.h"
#include "platform/layout/LayoutManager.h"
#include "platform/layout/TextStorage.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cstdio>

namespace {

// Page, column and section breaks end their container.
struct Breaks : LayoutManagerDelegate {
    ControlCharacterAction layoutManagerShouldUseAction(LayoutManager *lm, ControlCharacterAction proposed, int i) override
    {
        const char16_t c = lm->textStorage()->string().at(i).unicode();
        if (c == 0x0B || c == 0x0C || c == 0x1D)
            return ControlCharacterAction::ContainerBreak;
        return proposed;
    }
};

void say(const QString &s) { std::fprintf(stderr, "%s\n", s.toUtf8().constData()); }

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        say(QStringLiteral("usage : layout-preview ENTREE.docx SORTIE.pdf"));
        return 2;
    }
    DocumentTexte doc;
    try {
        doc = LecteurDocx::lireFichier(args.at(1));
    } catch (const ErreurWord &e) {
        say(QStringLiteral("Lecture impossible : %1").arg(e.description));
        return 1;
    } catch (const std::exception &e) {
        say(QStringLiteral("Lecture impossible : %1").arg(QString::fromUtf8(e.what())));
        return 1;
    }
    Polices::enregistrer();
    Fonts::setResolver([](const FontDescriptor &d) { return Polices::resoudre(d); });
    Fonts::setFallbackSymbolFamilies(Symboles::famillesDeSecours());

    const FormatPage format = doc.format;
    const QSizeF column(std::max(40.0, format.taille.width() - format.marges.left - format.marges.right),
                        std::max(40.0, format.taille.height() - format.marges.top - format.marges.bottom));
    TextStorage storage(doc.corps);
    LayoutManager lm;
    Breaks breaks;
    lm.setDelegate(&breaks);
    storage.addLayoutManager(&lm);
    auto addPage = [&] {
        auto c = std::make_shared<TextContainer>(column);
        c->setLineFragmentPadding(0);
        lm.addTextContainer(c);
    };
    addPage();
    // Add pages until the text and the caret's last line have a place (at most 10000).
    while (lm.containerCount() < 10000) {
        lm.ensureLayoutUntilEnd();
        const int len = storage.length();
        const bool overflow = len > 0 && !lm.textContainerForGlyphAtIndex(len - 1);
        const bool extraMissing = lm.layoutIsComplete() ? false : true;
        const bool caretMissing = (len == 0 || AttributedString::isParagraphSeparator(storage.string().at(len - 1)))
            && !lm.extraLineFragmentTextContainer();
        if (!overflow && !extraMissing && !caretMissing)
            break;
        addPage();
    }

    QPdfWriter pdf(args.at(2));
    pdf.setResolution(72);
    pdf.setCreator(QStringLiteral("Velmora layout-preview"));
    pdf.setTitle(QFileInfo(args.at(1)).completeBaseName());
    pdf.setPageLayout(QPageLayout(QPageSize(format.taille, QPageSize::Point), QPageLayout::Portrait, QMarginsF()));
    QPainter painter;
    if (!painter.begin(&pdf)) {
        say(QStringLiteral("Écriture impossible : %1").arg(args.at(2)));
        return 1;
    }
    LayoutManager::DrawOptions options;
    options.screen = false;
    for (int i = 0; i < lm.containerCount(); ++i) {
        if (i > 0)
            pdf.newPage();
        lm.drawTextContainer(&painter, lm.textContainer(i), QPointF(format.marges.left, format.marges.top), options);
    }
    painter.end();
    std::printf("pages: %d\n", lm.containerCount());
    return 0;
}
