/*
 * Holds the Python program that carries out one conversion through LibreOffice's UNO bridge. Its
 * five arguments are, in order, the soffice program, the profile, the input, the import filter and
 * the output. It launches LibreOffice first, imports the bridge meanwhile, then tries the pipe
 * every 10 ms until LibreOffice answers or has exited. The document is loaded, given a view only
 * if its export needs the layout, stored as .docx and closed. The exit status tells the caller
 * what happened: 97 when the bridge cannot be imported, 3 for a failure after that, otherwise
 * LibreOffice's own status.
 */
#include "service/ScriptUno.h"

namespace {

// Kept in step with SansPontUno (97).
constexpr char Programme[] = R"PY(
import os, secrets, subprocess, sys, time
os.umask(0o077)
soffice, profil, entree, filtre, sortie = sys.argv[1:6]
# LibreOffice starts while the bridge is imported.
tube = "kestrane-" + secrets.token_hex(16)
lo = subprocess.Popen([soffice, "-env:UserInstallation=" + profil, "--headless", "--invisible", "--norestore",
                       "--nologo", "--nodefault", "--nolockcheck", "--accept=pipe,name=" + tube + ";urp;"])
try:
    import uno
    from com.sun.star.beans import NamedValue, PropertyValue
    from com.sun.star.text.TextContentAnchorType import AS_CHARACTER
except Exception:
    lo.kill()
    sys.exit(97)

def valeur(nom, v):
    p = PropertyValue()
    p.Name = nom
    p.Value = v
    return p

def nommee(nom, v):
    p = NamedValue()
    p.Name = nom
    p.Value = v
    return p

try:
    local = uno.getComponentContext()
    resolveur = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    while True:
        try:
            ctx = resolveur.resolve("uno:pipe,name=" + tube + ";urp;StarOffice.ComponentContext")
            break
        except Exception:
            if lo.poll() is not None:
                sys.exit(3)
            time.sleep(0.01)
    smgr = ctx.ServiceManager
    bureau = smgr.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
    doc = smgr.createInstanceWithContext("com.sun.star.text.TextDocument", ctx)
    # Macros never run (NEVER_EXECUTE), links never updated (NO_UPDATE).
    doc.load((valeur("URL", uno.systemPathToFileUrl(os.path.abspath(entree))), valeur("FilterName", filtre),
              valeur("MacroExecutionMode", 0), valeur("UpdateDocMode", 0)))

    def miseEnPageUtile():
        if doc.getEmbeddedObjects().getCount():
            return True
        dessins = doc.getDrawPage()
        for i in range(dessins.getCount()):
            d = dessins.getByIndex(i)
            if not d.supportsService("com.sun.star.text.TextGraphicObject") or d.AnchorType != AS_CHARACTER:
                return True
        champs = doc.getTextFields().createEnumeration()
        while champs.hasMoreElements():
            c = champs.nextElement()
            if not (c.supportsService("com.sun.star.text.TextField.PageNumber")
                    or c.supportsService("com.sun.star.text.TextField.PageCount")):
                return True
        # A page style in use handing over to another where either has a header or a footer: the
        # export asks the layout whether the next page takes it (a first page of its own). Every
        # page style a document defines counts as used; LibreOffice's own ("First Page", …), which
        # every document has, only when the text names them (an .odt's parts say it; the .doc and
        # .rtf readers make page styles of their own).
        styles = doc.getStyleFamilies().getByName("PageStyles")
        pages = {}
        for nom in styles.getElementNames():
            s = styles.getByName(nom)
            pages[nom] = s.getPropertyValues(("FollowStyle", "HeaderIsOn", "FooterIsOn")) + (s.isUserDefined(),)
        nommees = pagesNommees()
        for nom, (suite, entete, pied, propre) in pages.items():
            if (suite and suite != nom and suite in pages and (entete or pied or pages[suite][1] or pages[suite][2])
                    and (propre or nommees is None or nom in nommees)):
                return True
        return False

    # The page styles an .odt's text names (nothing for another format; None when its parts
    # cannot tell).
    def pagesNommees():
        if filtre != "writer8":
            return set()
        try:
            import re, zipfile
            noms = set()
            with zipfile.ZipFile(entree) as z:
                for partie in ("content.xml", "styles.xml"):
                    if z.getinfo(partie).file_size > 64 * 1024 * 1024:
                        return None
                    for n in re.findall(rb'master-page-name="([^"]*)"', z.read(partie)):
                        noms.add(re.sub(r"_([0-9a-fA-F]{2,4})_", lambda m: chr(int(m.group(1), 16)), n.decode()))
            return noms
        except Exception:
            return None

    if miseEnPageUtile():
        # A view in a hidden frame of its own, connected as LibreOffice connects the views it loads.
        createur = smgr.createInstanceWithContext("com.sun.star.frame.TaskCreator", ctx)
        cadre = createur.createInstanceWithArguments((
            nommee("FrameName", "kestrane"), nommee("MakeVisible", False), nommee("CreateTopWindow", True),
            nommee("SupportPersistentWindowState", False), nommee("EnableTitleBarUpdate", False)))
        vue = doc.createViewController("Default", (), cadre)
        doc.connectController(vue)
        cadre.setComponent(vue.ComponentWindow, vue)
        vue.attachFrame(cadre)
        doc.setCurrentController(vue)
    doc.storeToURL(uno.systemPathToFileUrl(os.path.abspath(sortie)),
                   (valeur("FilterName", "MS Word 2007 XML"), valeur("Overwrite", True)))
    doc.close(True)
    try:
        bureau.terminate()
    except Exception:
        pass  # the bridge goes with LibreOffice
    sys.exit(lo.wait())
except SystemExit:
    raise
except BaseException:
    sys.exit(3)
)PY";

} // namespace

QByteArray ScriptUno::texte()
{
    // The raw string needs its PY delimiter: the pattern that looks for master-page-name contains
    // a parenthesis followed by a quote, which would end a plain raw string there. The copy stops
    // at the first zero byte, so the program must not contain one.
    return QByteArray(Programme);
}
