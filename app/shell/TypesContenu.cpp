/*
 * Builds a fresh description of a file type on each call: identifier, translated name, extensions,
 * MIME type and a flag. The readable list and the conversion lookup both call these same builders,
 * so a change to one type reaches both.
 */
#include "app/shell/TypesContenu.h"

#include <QCoreApplication>

namespace TypesContenu {

namespace {

QString texte(const char *francais)
{
    // Looked up at each call, so a translator installed later still counts; with no translation
    // found, the French text itself comes back.
    return QCoreApplication::translate("TypesContenu", francais);
}

} // namespace

ContentType docx()
{
    return {QStringLiteral("org.openxmlformats.wordprocessingml.document"), texte("Document Word"),
            {QStringLiteral("docx")},
            QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document"), false};
}

ContentType doc()
{
    return {QStringLiteral("com.microsoft.word.doc"), texte("Document Word 97-2003"), {QStringLiteral("doc")},
            QStringLiteral("application/msword"), true};
}

ContentType odt()
{
    return {QStringLiteral("org.oasis-open.opendocument.text"), texte("Document OpenDocument"),
            {QStringLiteral("odt")}, QStringLiteral("application/vnd.oasis.opendocument.text"), true};
}

ContentType pages()
{
    return {QStringLiteral("com.apple.iwork.pages.sec-pages"), texte("Document Pages"), {QStringLiteral("pages")},
            QStringLiteral("application/vnd.apple.pages"), true};
}

ContentType texteRiche()
{
    return {QStringLiteral("public.rtf"), texte("Texte enrichi (RTF)"), {QStringLiteral("rtf")},
            QStringLiteral("application/rtf"), true};
}

ContentType texteBrut()
{
    return {QStringLiteral("public.plain-text"), texte("Texte brut"), {QStringLiteral("txt"), QStringLiteral("text")},
            QStringLiteral("text/plain"), false};
}

QList<ContentType> lisibles()
{
    return {docx(), doc(), odt(), pages(), texteRiche(), texteBrut()};
}

QString extensionConversion(const ContentType &type)
{
    // These are the four types built with true as their last field. The first listed extension is
    // returned, so odt() gives "odt"; value(0) would give an empty string, not an assertion, if a
    // type listed none.
    for (const ContentType &t : {doc(), odt(), pages(), texteRiche()})
        if (t == type)
            return t.extensions.value(0);
    return {};
}

} // namespace TypesContenu
