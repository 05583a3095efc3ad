#!/usr/bin/python3
"""Fills a report document in a private, headless LibreOffice.

QUIRN starts this program and talks to it line by line in JSON. Each line on
stdin is one request, {"ops": [...]}, whose operations run in order; the
answer is one line {"ok": true} or {"ok": false, "error": "..."} (with
"office_ended": how, when LibreOffice itself ended under it), preceded by
{"progress": n} and {"phase": label, "ms": n} lines when the request asks
for them. End of input closes the document, ends LibreOffice and the program.

LibreOffice runs with its own throw-away profile (given by the caller, who
removes it) and a pipe connection of its own, so it never meets the user's
running instance. No template macro ever runs.
"""
import contextlib
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import uuid

import uno
from com.sun.star.beans import PropertyValue
from com.sun.star.awt import Size

FILTERS = {".doc": ("MS Word 97", ""), ".docx": ("MS Word 2007 XML", ""), ".odt": ("writer8", ""),
           ".fodt": ("OpenDocument Text Flat XML", ""), ".txt": ("Text (encoded)", "UTF8")}
NEVER_EXECUTE = 0  # com.sun.star.document.MacroExecMode
NO_UPDATE = 0  # com.sun.star.document.UpdateDocMode
PARAGRAPH_BREAK = 0  # com.sun.star.text.ControlCharacter
LINE_BREAK = 1
AS_CHARACTER = uno.Enum("com.sun.star.text.TextContentAnchorType", "AS_CHARACTER")
PAGE_BEFORE = uno.Enum("com.sun.star.style.BreakType", "PAGE_BEFORE")
# Marks where the kept block goes next; a private-use character that no
# template text contains, gone before every save.
ANCHOR = "\ue000"
# Put for a moment inside matches that a search must pass over.
SPLIT = "\ue001"
# Most search texts one search looks for at once.
GROUP_FINDS = 5000


def store_over(path, temp, work, store):
    """Has store write the file work, then puts a copy in path's place
    through temp, a new file beside path that the caller named (and removes
    should this program be ended half-way): a failed or empty write leaves
    the file that was there. LibreOffice writes only into work's folder,
    which is the run's own, so the lock and temporary files of an office
    that dies while it stores never reach the user's folder. The copy is
    made as the user's umask wants it, like any other file of theirs."""
    if not temp or os.path.dirname(os.path.abspath(temp)) != os.path.dirname(os.path.abspath(path)):
        raise Failure("temporary file not beside " + path)
    os.makedirs(os.path.dirname(work), exist_ok=True)
    try:
        store(uno.systemPathToFileUrl(work))
        if os.path.getsize(work) == 0:
            raise Failure("LibreOffice wrote an empty file")
        made = False
        try:
            fd = os.open(temp, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW | os.O_CLOEXEC, 0o666)
            made = True
            with os.fdopen(fd, "wb") as out, open(work, "rb") as src:
                shutil.copyfileobj(src, out, 1 << 20)
                out.flush()
                os.fsync(out.fileno())
            os.replace(temp, path)
        except Exception:
            if made:
                with contextlib.suppress(OSError):
                    os.remove(temp)
            raise
    finally:
        with contextlib.suppress(OSError):
            os.remove(work)


class Failure(Exception):
    pass


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def emit(obj):
    sys.stdout.write(json.dumps(obj, ensure_ascii=True) + "\n")
    sys.stdout.flush()


def exit_text(code):
    """How a process with this return code ended, in words."""
    if code < 0:
        try:
            name = signal.Signals(-code).name
        except ValueError:
            name = "an unknown signal"
        return "killed by signal %d (%s)" % (-code, name)
    return "exit code %d" % code


def office_exit_text(code):
    """How LibreOffice ended, in words. The launcher (oosplash) passes a
    killed office's end on as 128 + the signal, as shells do."""
    if 128 < code < 128 + signal.NSIG:
        code = 128 - code
    return exit_text(code)


def office_gone(office):
    return office.proc is not None and office.proc.poll() is not None


def template_load_args():
    """How a template is opened: hidden, read-only, its links not updated
    and its macros never run."""
    return (prop("Hidden", True), prop("ReadOnly", True), prop("MacroExecutionMode", NEVER_EXECUTE),
            prop("UpdateDocMode", NO_UPDATE))


def ranges_overlap(a, b):
    """True when the ranges share text; ranges of different texts (body,
    table cells, frames) never do."""
    try:
        text = a.getText()
        return (text.compareRegionStarts(a, b.getEnd()) == 1
                and text.compareRegionStarts(b, a.getEnd()) == 1)
    except Exception:
        return False


def same_start(a, b):
    try:
        return a.getText().compareRegionStarts(a, b) == 0
    except Exception:
        return False


def leads_group():
    """Whether this program leads its process group (the caller makes it
    so), and so may end the whole group without reaching the caller."""
    return os.getpgid(0) == os.getpid()


def regex_literal(text):
    """text as an ICU regular expression that matches it literally."""
    return "".join("\\" + c if c in "\\^$.|?*+()[]{}" else c for c in text)


def fit(width, height, area_width, area_height):
    """width x height made just small enough for the area, in proportion;
    a side of the area that is not known (0) limits nothing."""
    scale = 1.0
    if area_width > 0 and width > area_width:
        scale = area_width / width
    if area_height > 0 and height * scale > area_height:
        scale = area_height / height
    return max(1, int(width * scale)), max(1, int(height * scale))


def may_overlap(a, b):
    """Whether matches of the search texts a and b (both lower case) could
    share text, so that one search for both would miss some of either."""
    if a.startswith(b) or b.startswith(a):
        return True
    # Otherwise one match starts inside the other, on its first character.
    if b[0] in a[1:] or a[0] in b[1:]:
        return may_touch(a, b) or may_touch(b, a)
    return False


def may_touch(inserted, find):
    """Whether a match of find could overlap text inserted as `inserted`
    (both lower case): only then are the ranges compared in the document."""
    if not inserted:
        return False
    if find in inserted or inserted in find:
        return True
    for k in range(1, len(find)):
        if inserted.endswith(find[:k]) or inserted.startswith(find[k:]):
            return True
    return False


class Office:
    def __init__(self, soffice, profile, timeout):
        self.soffice = soffice
        self.profile = profile
        self.timeout = timeout
        self.proc = None
        self.own_group = False
        self.ctx = None
        self.desktop = None

    def start(self):
        program = self.soffice or shutil.which("soffice") or "/usr/bin/soffice"
        if not os.path.isfile(program) or not os.access(program, os.X_OK):
            raise Failure("LibreOffice not found: " + program)
        pipe = "quirn-" + uuid.uuid4().hex
        args = [program, "--headless", "--invisible", "--norestore", "--nologo", "--nodefault",
                "--nolockcheck", "-env:UserInstallation=" + uno.systemPathToFileUrl(self.profile),
                "--accept=pipe,name=%s;urp;StarOffice.ComponentContext" % pipe]
        # LibreOffice joins this program's group, which the caller ends as one;
        # a program that leads no group gives the office a group of its own.
        self.own_group = not leads_group()
        self.proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL,
                                     process_group=0 if self.own_group else None)
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext(
            "com.sun.star.bridge.UnoUrlResolver", local)
        deadline = time.monotonic() + self.timeout
        while True:
            try:
                self.ctx = resolver.resolve(
                    "uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
                break
            except Exception:
                if self.proc.poll() is not None:
                    code, self.proc = self.proc.returncode, None
                    raise Failure("LibreOffice ended at start, " + office_exit_text(code))
                if time.monotonic() > deadline:
                    self.stop()
                    raise Failure("LibreOffice did not answer within %d s" % self.timeout)
                time.sleep(0.1)
        self.desktop = self.ctx.ServiceManager.createInstanceWithContext(
            "com.sun.star.frame.Desktop", self.ctx)

    def answers(self):
        """Whether a started office still takes calls."""
        if self.desktop is None:
            return True  # nothing started that could have gone
        try:
            self.desktop.getCurrentComponent()
            return True
        except Exception:
            return False

    def end_reason(self, wait):
        """How the office ended, when it has (waiting at most wait seconds
        for it to go): the calls that failed were cut off by its end. It is
        then forgotten, so nothing talks to it again."""
        if self.proc is None:
            return None
        try:
            code = self.proc.wait(wait)
        except subprocess.TimeoutExpired:
            return None
        self.proc = None
        self.desktop = None
        self.ctx = None
        return office_exit_text(code)

    def work_file(self, suffix):
        """Where LibreOffice writes a file before it is copied into place."""
        return os.path.join(self.profile, "store", "report" + suffix)

    def service(self, name):
        return self.ctx.ServiceManager.createInstanceWithContext(name, self.ctx)

    def stop(self):
        asked = False
        if self.desktop is not None:
            try:
                self.desktop.terminate()
                asked = True
            except Exception:
                pass  # the bridge goes down with the office
            self.desktop = None
        if self.proc is not None:
            try:
                self.proc.wait(5 if asked else 0.1)
            except subprocess.TimeoutExpired:
                # The caller ends what is left of the office with the process group.
                self.kill()
                self.proc.wait()
            self.proc = None

    def kill(self):
        """Ends the office at once, with its own group when it has one."""
        if self.proc is None:
            return
        try:
            if self.own_group:
                os.killpg(self.proc.pid, signal.SIGKILL)
            else:
                self.proc.kill()
        except OSError:
            pass


class Report:
    def __init__(self, office):
        self.office = office
        self.doc = None
        self.block = None  # the cut block as LibreOffice's own transfer object
        self.anchor = None  # cursor over ANCHOR, or collapsed where it was
        self.anchored = False
        # What Replace put in: lower-case text -> the ranges it covers. One
        # entry per text, as most texts (page breaks, table headers) recur
        # in every record.
        self.inserted = {}
        # Page style name -> its text area (width, height), None if unknown.
        self.areas = {}

    # -- helpers -----------------------------------------------------------

    def need_doc(self):
        if self.doc is None:
            raise Failure("no document is open")

    def matches(self, find):
        sd = self.doc.createSearchDescriptor()
        sd.SearchString = find
        sd.SearchCaseSensitive = False
        sd.SearchRegularExpression = False
        sd.SearchWords = False
        found = self.doc.findAll(sd)
        return [found.getByIndex(i) for i in range(found.getCount())]

    def protected(self, match, find, known=None):
        """Whether match overlaps text a Replace put in; with known (text ->
        count), only the ranges that were in before it was taken."""
        for text, ranges in self.inserted.items():
            if known is not None:
                ranges = ranges[:known.get(text, 0)]
            if ranges and may_touch(text, find) and any(ranges_overlap(match, rng) for rng in ranges):
                return True
        return False

    def matches_of_any(self, finds):
        """The matches of every search text (lower case, no two of which
        may overlap) in one search: search text -> matches in document
        order; None when a match cannot be told apart."""
        sd = self.doc.createSearchDescriptor()
        sd.SearchString = "|".join(regex_literal(f) for f in finds)
        sd.SearchCaseSensitive = False
        sd.SearchRegularExpression = True
        sd.SearchWords = False
        found = self.doc.findAll(sd)
        by_find = {f: [] for f in finds}
        for i in range(found.getCount()):
            m = found.getByIndex(i)
            key = m.getString().lower()
            if key not in by_find:
                return None
            by_find[key].append(m)
        return by_find

    def insert_segments(self, match, segments):
        """Puts the segments in place of match; returns the range they cover."""
        text = match.getText()
        cur = text.createTextCursorByRange(match)
        # A one-character stand-in keeps the start of the insertion fixed
        # while the segments go in behind it.
        cur.setString(ANCHOR)
        start = text.createTextCursorByRange(cur.getStart())
        cur.collapseToEnd()
        # Text and tabs in a row go in as one string.
        pending = []
        for seg in segments:
            kind = seg.get("kind")
            value = seg.get("value", "")
            if kind in ("text", "tab"):
                pending.append(value if kind == "text" else "\t")
                continue
            if pending:
                text.insertString(cur, "".join(pending), False)
                pending = []
            if kind == "line":
                text.insertControlCharacter(cur, LINE_BREAK, False)
            elif kind == "page":
                text.insertControlCharacter(cur, PARAGRAPH_BREAK, False)
                cur.setPropertyValue("BreakType", PAGE_BEFORE)
            elif kind == "picture":
                text.insertTextContent(cur, self.picture(value, cur), False)
            else:
                raise Failure("unknown segment kind")
        if pending:
            text.insertString(cur, "".join(pending), False)
        stand_in = text.createTextCursorByRange(start)
        stand_in.goRight(1, True)
        stand_in.setString("")
        covered = text.createTextCursorByRange(stand_in.getStart())
        covered.gotoRange(cur.getEnd(), True)
        return covered

    def picture(self, path, at):
        """A picture for the place at: 96 pixels to the inch, made smaller
        where it would not fit the text area of its page."""
        if not os.path.isfile(path):
            raise Failure("picture not found: " + path)
        provider = self.office.service("com.sun.star.graphic.GraphicProvider")
        graphic = provider.queryGraphic((prop("URL", uno.systemPathToFileUrl(path)),))
        if graphic is None:
            raise Failure("picture not readable: " + path)
        pixels = graphic.SizePixel
        shape = self.doc.createInstance("com.sun.star.text.TextGraphicObject")
        shape.Graphic = graphic
        shape.AnchorType = AS_CHARACTER
        width, height = self.text_area(at)
        cell = self.cell_width(at)
        if cell is not None:
            width = cell
        shape.Size = Size(*fit(pixels.Width * 2540 // 96, pixels.Height * 2540 // 96, width, height))
        return shape

    def cell_width(self, at):
        """Width in 1/100 mm inside the table cell that holds the place at,
        without its borders and padding; None outside a table or where the
        cell's column cannot be told."""
        cell = table = None
        with contextlib.suppress(Exception):
            cell, table = at.Cell, at.TextTable
        if cell is None or table is None:
            return None
        match = re.fullmatch(r"([A-Za-z])([0-9]+)", cell.CellName)
        if match is None:
            return None  # a split or merged cell's name ("A1.1.1")
        letter, row = match.group(1), int(match.group(2)) - 1
        column = ord(letter) - ord("A") if letter.isupper() else 26 + ord(letter) - ord("a")
        separators = None
        with contextlib.suppress(Exception):
            separators = table.getRows().getByIndex(row).TableColumnSeparators
        if separators is None:
            separators = table.TableColumnSeparators
        total = table.TableColumnRelativeSum
        edges = [0] + [s.Position for s in separators or ()] + [total]
        if total <= 0 or column + 1 >= len(edges):
            return None
        width = (edges[column + 1] - edges[column]) * table.Width // total
        for side in ("Left", "Right"):
            with contextlib.suppress(Exception):
                width -= getattr(cell, side + "BorderDistance")
            with contextlib.suppress(Exception):
                line = getattr(cell, side + "Border")
                width -= line.OuterLineWidth + line.InnerLineWidth + line.LineDistance
        # Less what the office's own unit (a twip, 1.76 of ours) may round up.
        return max(1, width - 2)

    def text_area(self, at):
        """Width and height in 1/100 mm of the text area of the page style
        in force at the place at (in a table or frame: the body's first)."""
        name = ""
        with contextlib.suppress(Exception):
            name = at.PageStyleName
        if not name:
            with contextlib.suppress(Exception):
                name = self.doc.getText().createTextCursor().PageStyleName
        if name not in self.areas:
            styles = self.doc.getStyleFamilies().getByName("PageStyles")
            if not name or not styles.hasByName(name):
                self.areas[name] = None
            else:
                style = styles.getByName(name)
                height = style.Height - style.TopMargin - style.BottomMargin
                if style.HeaderIsOn:
                    height -= style.HeaderHeight
                if style.FooterIsOn:
                    height -= style.FooterHeight
                self.areas[name] = (style.Width - style.LeftMargin - style.RightMargin, height)
        return self.areas[name] or (0, 0)

    @contextlib.contextmanager
    def locked_view(self):
        """Edits made meanwhile are not shown: the view is not redrawn after
        each one, which costs more than the edit itself."""
        doc = self.doc
        if doc is not None:
            doc.lockControllers()
        try:
            yield
        finally:
            if doc is not None:
                doc.unlockControllers()

    def drop_anchor(self):
        if self.anchored:
            self.anchor.setString("")
            self.anchored = False

    def raise_anchor(self):
        if not self.anchored:
            self.anchor.setString(ANCHOR)
            self.anchored = True

    # -- operations --------------------------------------------------------

    def open(self, path):
        if self.office.desktop is None:
            raise Failure("LibreOffice is not running")
        if not os.path.exists(path):
            raise Failure("template not found: " + path)
        if not os.path.isfile(path):
            raise Failure("the template is not a file: " + path)
        if not os.access(path, os.R_OK):
            raise Failure("the template may not be read (no permission): " + path)
        self.close_doc()
        try:
            doc = self.office.desktop.loadComponentFromURL(
                uno.systemPathToFileUrl(os.path.abspath(path)), "_blank", 0, template_load_args())
        except Exception as e:
            if office_gone(self.office):
                raise
            raise Failure("LibreOffice cannot read the template (%s): %s" % (type(e).__name__, path))
        if doc is None:
            raise Failure("LibreOffice does not open the template as a document: " + path)
        if not doc.supportsService("com.sun.star.text.TextDocument"):
            doc.close(True)
            raise Failure("the template is not a text document: " + path)
        self.doc = doc

    def save(self, path, temp):
        self.need_doc()
        ext = os.path.splitext(path)[1].lower()
        if ext not in FILTERS:
            raise Failure("unknown report format: " + ext)
        self.drop_anchor()
        # A copy: the document stays bound to nothing on disk, so the
        # template is never written and the report only replaced whole.
        name, options = FILTERS[ext]
        args = [prop("FilterName", name), prop("Overwrite", True)]
        if options:
            args.append(prop("FilterOptions", options))
        store_over(path, temp, self.office.work_file(ext), lambda url: self.doc.storeToURL(url, tuple(args)))

    def cut(self, begin, end):
        self.need_doc()
        b = self.matches(begin)
        e = self.matches(end)
        if len(b) != 1 or len(e) != 1:
            raise Failure("block markers must occur once each")
        b, e = b[0], e[0]
        text = b.getText()
        try:
            if text.compareRegionStarts(b, e) != 1:
                raise Failure("block end comes before its begin")
        except Failure:
            raise
        except Exception:
            raise Failure("block begin and end are in different parts of the document")
        cur = text.createTextCursorByRange(b.getStart())
        cur.gotoRange(e.getEnd(), True)
        controller = self.doc.getCurrentController()
        if controller is None:
            raise Failure("document has no view to copy the block through")
        controller.select(cur)
        self.block = controller.getTransferable()
        cur.setString(ANCHOR)
        self.anchor = cur
        self.anchored = True

    def paste(self, old, new):
        self.need_doc()
        if self.block is None:
            raise Failure("no block was cut")
        self.raise_anchor()
        before = self.matches(old)
        lowered = old.lower()
        if (len(old) < 2 or any(lowered.endswith(lowered[:k]) for k in range(1, len(lowered)))
                or any(may_touch(text, lowered) for text in self.inserted)):
            # Matches may overlap one another or what a Replace put in: each
            # is looked at alone.
            self.insert_block()
            with self.locked_view():
                for m in self.matches(old):
                    if any(same_start(m, b) for b in before) or self.protected(m, lowered):
                        continue
                    m.setString(new)
            return
        # Matches that were there before cannot match while split: one
        # replace over the document then renames those of the copy alone.
        with self.locked_view():
            splits = [self.split_at(m) for m in before]
        self.insert_block()
        with self.locked_view():
            rd = self.doc.createReplaceDescriptor()
            rd.SearchString = old
            rd.ReplaceString = new
            rd.SearchCaseSensitive = False
            rd.SearchRegularExpression = False
            rd.SearchWords = False
            self.doc.replaceAll(rd)
            for start in splits:
                self.unsplit(start)

    def insert_block(self):
        """Inserts a copy of the kept block before the anchor."""
        controller = self.doc.getCurrentController()
        controller.select(self.anchor.getStart())
        controller.insertTransferable(self.block)

    def split_at(self, match):
        """Puts SPLIT after the first character of match; returns a range
        that stays just before it."""
        text = match.getText()
        cur = text.createTextCursorByRange(match.getStart())
        cur.goRight(1, False)
        start = cur.getStart()
        text.insertString(cur, SPLIT, False)
        return start

    def unsplit(self, start):
        cur = start.getText().createTextCursorByRange(start)
        cur.goRight(1, True)
        if cur.getString() != SPLIT:
            raise Failure("lost track of the kept block's copy")
        cur.setString("")

    def replace(self, find, segments, replace_all, found=None, known=None):
        """found: the matches of find, taken before the text that known
        counts (see protected) was put in; None: searched now."""
        self.need_doc()
        if not find:
            raise Failure("empty search text")
        lowered = find.lower()
        inserted_text = "".join(s.get("value", "") if s.get("kind") == "text" else
                                "\t" if s.get("kind") == "tab" else "\n"
                                for s in segments).lower()
        # Text and tabs go in by one call on the match, which then covers them.
        plain = all(s.get("kind") in ("text", "tab") for s in segments)
        for m in self.matches(find) if found is None else found:
            if self.protected(m, lowered, known):
                continue
            if plain:
                m.setString("".join(s.get("value", "") if s.get("kind") == "text" else "\t" for s in segments))
                covered = m
            else:
                covered = self.insert_segments(m, segments)
            if inserted_text:  # nothing inserted protects nothing
                self.inserted.setdefault(inserted_text, []).append(covered)
            if not replace_all:
                break

    def replace_run(self, ops, note):
        """Runs a sequence of replace operations, with progress and phase
        operations among them handed to note in their turn. Replacements
        whose search texts cannot overlap share one search over the
        document: a match taken before the others go in is still the same
        text then, and what they put in is new text that no such match
        covers, so the result is that of one search per replacement."""
        with self.locked_view():
            self.replace_groups(ops, note)

    def replace_groups(self, ops, note):
        start = 0
        while start < len(ops):
            finds = []
            end = start
            while end < len(ops):
                op = ops[end]
                if op.get("op") == "replace":
                    key = op["find"].lower()
                    if not key or len(finds) == GROUP_FINDS or any(may_overlap(key, f) for f in finds):
                        if end == start:
                            end += 1  # alone, it fails or is searched as it stands
                        break
                    finds.append(key)
                end += 1
            self.replace_group(ops[start:end], finds, note)
            start = end

    def replace_group(self, ops, finds, note):
        found = None
        if len(finds) > 1:
            self.need_doc()
            known = {text: len(ranges) for text, ranges in self.inserted.items()}
            found = self.matches_of_any(finds)
        for op in ops:
            if op.get("op") != "replace":
                note(op)
            elif found is None:
                self.replace(op["find"], op["with"], bool(op.get("all")))
            else:
                self.replace(op["find"], op["with"], bool(op.get("all")), found[op["find"].lower()], known)

    def inline(self):
        self.need_doc()
        page = self.doc.getDrawPage()
        for k in range(page.getCount() - 1, -1, -1):
            try:
                shape = page.getByIndex(k)
                if shape.AnchorType != AS_CHARACTER:
                    shape.AnchorType = AS_CHARACTER
            except Exception:
                pass  # a shape that cannot be inline stays as it is

    def print_report(self, report, pdf, temp, printer, copies, pages):
        """Exports the report into the PDF file pdf (through temp, as a
        save does), or prints it on the queue named printer; the open
        report, else the saved one opened read-only for the while."""
        if pages and not re.fullmatch(r"[1-9][0-9]{0,3}-[1-9][0-9]{0,3}", pages):
            raise Failure("bad page range: " + pages)
        if not 1 <= copies <= 999:
            raise Failure("bad number of copies")
        if not pdf and not printer:
            raise Failure("no printer and no PDF file")
        doc, opened = self.doc, False
        if doc is None:
            if self.office.desktop is None:
                raise Failure("LibreOffice is not running")
            if not report or not os.path.isfile(report):
                raise Failure("report not found: " + report)
            doc = self.office.desktop.loadComponentFromURL(
                uno.systemPathToFileUrl(os.path.abspath(report)), "_blank", 0, template_load_args())
            if doc is None:
                raise Failure("report not readable: " + report)
            opened = True
        try:
            self.drop_anchor()
            if pdf:
                self.export_pdf(doc, pdf, temp, pages)
            else:
                self.print_on(doc, printer, copies, pages)
        finally:
            if opened:
                doc.close(True)

    def export_pdf(self, doc, path, temp, pages):
        folder = os.path.dirname(os.path.abspath(path))
        if not os.path.isdir(folder):
            raise Failure("folder not found: " + folder)
        args = [prop("FilterName", "writer_pdf_Export"), prop("Overwrite", True)]
        if pages:
            args.append(prop("FilterData", uno.Any("[]com.sun.star.beans.PropertyValue",
                                                   (prop("PageRange", pages),))))
        store_over(path, temp, self.office.work_file(".pdf"),
                   lambda url: uno.invoke(doc, "storeToURL", (url, tuple(args))))

    def print_on(self, doc, printer, copies, pages):
        server = self.office.service("com.sun.star.awt.PrinterServer")
        if server is None or printer not in server.getPrinterNames():
            raise Failure("printer not found: " + printer)
        doc.setPrinter((prop("Name", printer),))
        args = [prop("CopyCount", uno.Any("short", copies)), prop("Wait", True)]
        if pages:
            args.append(prop("Pages", pages))
        uno.invoke(doc, "print", (tuple(args),))

    def forget_doc(self):
        """Lets go of a document whose office has ended."""
        self.doc = None
        self.close_doc()

    def close_doc(self):
        # The transfer object refers to the document: it goes first.
        self.block = None
        self.anchor = None
        self.anchored = False
        self.inserted = {}
        self.areas = {}
        if self.doc is not None:
            try:
                self.doc.close(True)
            except Exception:
                pass
            self.doc = None


def replace_runs(ops):
    """The operations with each sequence of replace operations (and the
    progress and phase operations among them) as one "replace_run"."""
    grouped = []
    for op in ops:
        name = op.get("op")
        if name == "replace_run":
            raise Failure("unknown operation")
        if grouped and grouped[-1].get("op") == "replace_run" and name in ("replace", "progress", "phase"):
            grouped[-1]["ops"].append(op)
        elif name == "replace":
            grouped.append({"op": "replace_run", "ops": [op]})
        else:
            grouped.append(op)
    return grouped


def run_request(report, office, ops):
    step_start = time.monotonic()

    def note(op):
        nonlocal step_start
        if op.get("op") == "progress":
            emit({"progress": int(op["percent"])})
        elif op.get("op") == "phase":
            now = time.monotonic()
            emit({"phase": op["label"], "ms": int((now - step_start) * 1000)})
            step_start = now

    for op in replace_runs(ops):
        name = op.get("op")
        if name == "start":
            if office.desktop is None:
                office.start()
        elif name == "open":
            report.open(op["path"])
        elif name == "save":
            report.save(op["path"], op.get("temp", ""))
        elif name == "cut":
            report.cut(op["begin"], op["end"])
        elif name == "paste":
            report.paste(op["from"], op["to"])
        elif name == "replace_run":
            report.replace_run(op["ops"], note)
        elif name == "inline":
            report.inline()
        elif name == "print":
            report.print_report(op.get("report", ""), op.get("pdf", ""), op.get("temp", ""), op.get("printer", ""),
                                int(op.get("copies", 1)), op.get("pages", ""))
        elif name in ("progress", "phase"):
            note(op)
        else:
            raise Failure("unknown operation")
    if report.doc is not None:
        report.drop_anchor()


def main():
    import argparse
    parser = argparse.ArgumentParser()
    parser.add_argument("--profile", required=True)
    parser.add_argument("--soffice", default="")
    parser.add_argument("--timeout", type=int, default=60)
    args = parser.parse_args()
    office = Office(args.soffice, args.profile, args.timeout)
    report = Report(office)

    def ended(signum, frame):
        if leads_group():
            os.killpg(os.getpid(), signal.SIGKILL)
        office.kill()
        os._exit(1)
    signal.signal(signal.SIGTERM, ended)

    try:
        for line in sys.stdin:
            try:
                request = json.loads(line)
                run_request(report, office, request["ops"])
                emit({"ok": True})
            except Exception as e:
                # A call cut off by the office's end fails with whatever the
                # bridge makes of it (even as one of our failures); the end
                # itself is what the user needs. An office that still answers
                # is not waited for.
                why = office.end_reason(0 if office.answers() else 5)
                if why is not None:
                    report.forget_doc()
                    emit({"ok": False, "error": "LibreOffice ended, " + why, "office_ended": why})
                elif isinstance(e, Failure):
                    emit({"ok": False, "error": str(e)})
                else:
                    emit({"ok": False, "error": "%s: %s" % (type(e).__name__, e)})
    finally:
        report.close_doc()
        office.stop()


if __name__ == "__main__":
    main()
