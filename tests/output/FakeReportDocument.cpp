/*
 * Plays back report operations against an in-memory document, so a test can check the calls made
 * and the resulting text. The editing calls do no work at once: each passes its log line and a
 * closure to Queue, and RunQueued later runs the closures in order until one fails. The closures
 * share the flat piece list in Document, and those that search it normalize it first, so a marker
 * left in several neighbouring text pieces is still found. Cutting moves a run of pieces into
 * block_ and leaves a cursor, which must exist before pasting. Paragraphs turns the pieces back
 * into readable lines, which is also what a save stores.
 */
#include "tests/output/FakeReportDocument.h"

#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <chrono>

using Kind = FakeReportDocument::Piece::Kind;
using Piece = FakeReportDocument::Piece;

namespace {

long long NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Changes ASCII letters only and keeps the byte count, so an offset found in the lowered copy is
// valid in the original text.
std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// Positions of the non-overlapping matches of needle in text, ignoring case.
std::vector<std::size_t> Matches(const std::string& text, const std::string& needle)
{
    std::vector<std::size_t> at;
    // An empty needle would match at the same position forever, since the search below advances by
    // the needle's length.
    if (needle.empty()) return at;
    const std::string t = Lower(text), n = Lower(needle);
    // Resuming after the whole match keeps matches apart: "aa" in "aaa" gives offset 0 only.
    for (std::size_t p = t.find(n); p != std::string::npos; p = t.find(n, p + n.size())) at.push_back(p);
    return at;
}

// Text put in by a Replace is excluded, so a value that happens to contain a marker is neither
// searched nor merged with its neighbours.
bool Matchable(const Piece& p) { return p.Type == Kind::Text && !p.Inserted; }

// Adjacent text that no Replace put in reads as one text.
void Normalize(std::vector<Piece>& pieces)
{
    std::vector<Piece> out;
    for (Piece& p : pieces) {
        // Empty texts arise around tabs and at the edges of replacements; dropping them lets the
        // texts on both sides meet.
        if (Matchable(p) && p.Value.empty()) continue;
        if (Matchable(p) && !out.empty() && Matchable(out.back()))
            out.back().Value += p.Value;
        else
            out.push_back(std::move(p));
    }
    pieces = std::move(out);
}

std::string SegmentText(const report::Segment& s)
{
    switch (s.Type) {
    case report::Segment::Kind::Text: return s.Value;
    case report::Segment::Kind::LineBreak: return "<br>";
    case report::Segment::Kind::Tab: return "\t";
    case report::Segment::Kind::PageBreak: return "<page>";
    case report::Segment::Kind::Picture: return "<pic:" + QFileInfo(QString::fromStdString(s.Value)).fileName().toStdString() + ">";
    }
    return std::string();
}

// The picture's full path is kept here; only the output forms shorten it to the file name.
Piece ToPiece(const report::Segment& s)
{
    Piece p;
    p.Inserted = true;
    p.Value = s.Value;
    switch (s.Type) {
    case report::Segment::Kind::Text: p.Type = Kind::Text; break;
    case report::Segment::Kind::LineBreak: p.Type = Kind::LineBreak; break;
    case report::Segment::Kind::Tab: p.Type = Kind::Tab; break;
    case report::Segment::Kind::PageBreak: p.Type = Kind::PageBreak; break;
    case report::Segment::Kind::Picture: p.Type = Kind::Picture; break;
    }
    return p;
}

// The pieces of one paragraph of a file.
void AppendParagraph(std::vector<Piece>& pieces, const std::string& paragraph)
{
    // "a\tb" becomes text "a", a tab, text "b" and a paragraph end. A leading or trailing tab
    // yields an empty text, which Normalize removes.
    std::size_t start = 0;
    for (std::size_t tab = paragraph.find('\t'); tab != std::string::npos; tab = paragraph.find('\t', start)) {
        pieces.push_back({Kind::Text, paragraph.substr(start, tab - start), false});
        pieces.push_back({Kind::Tab, std::string(), false});
        start = tab + 1;
    }
    pieces.push_back({Kind::Text, paragraph.substr(start), false});
    pieces.push_back({Kind::ParagraphEnd, std::string(), false});
}

// The index of the piece that starts at offset `at` of piece i, splitting it.
std::size_t SplitAt(std::vector<Piece>& pieces, std::size_t i, std::size_t at)
{
    // At either edge nothing is inserted, so no empty piece appears and the caller must compare
    // the returned index with i to know whether later indices moved.
    if (at == 0) return i;
    if (at >= pieces[i].Value.size()) return i + 1;
    Piece right = pieces[i];
    right.Value = pieces[i].Value.substr(at);
    pieces[i].Value.resize(at);
    pieces.insert(pieces.begin() + std::ptrdiff_t(i) + 1, right);
    return i + 1;
}

// A position by index and byte offset; it holds only until pieces are inserted, erased or
// normalized.
struct Found {
    std::size_t piece, offset;
};

std::vector<Found> FindAll(const std::vector<Piece>& pieces, const std::string& needle)
{
    std::vector<Found> found;
    for (std::size_t i = 0; i < pieces.size(); ++i)
        if (Matchable(pieces[i]))
            for (std::size_t at : Matches(pieces[i].Value, needle)) found.push_back({i, at});
    return found;
}

}  // namespace

void FakeReportDocument::Queue(const std::string& name, const std::string& call, std::function<bool(std::string&)> run)
{
    // The call is logged when it is queued, not when it runs, so Calls also holds operations that
    // an earlier failure in the step kept from running.
    Calls.push_back(call);
    queued_.push_back({name, call, std::move(run)});
}

void FakeReportDocument::Start()
{
    // Started turns true only when the step runs, so this must be queued ahead of OpenTemplate,
    // though both may share one step.
    Queue("Start", "Start", [this](std::string&) { return Started = true; });
}

void FakeReportDocument::OpenTemplate(const std::string& path)
{
    Queue("OpenTemplate", "OpenTemplate(" + path + ")", [this, path](std::string& error) {
        // Checked before the document is cleared, so a failed open leaves the previous contents in
        // place.
        if (!Started || !Files || !Files->count(path)) {
            error = "cannot open " + path;
            return false;
        }
        Document.clear();
        for (const std::string& paragraph : Files->at(path)) AppendParagraph(Document, paragraph);
        Normalize(Document);
        return true;
    });
}

void FakeReportDocument::SaveAs(const std::string& path)
{
    Queue("SaveAs", "SaveAs(" + path + ")", [this, path](std::string& error) {
        const std::string suffix = QFileInfo(QString::fromStdString(path)).suffix().toLower().toStdString();
        if (!Files || (suffix != "doc" && suffix != "docx" && suffix != "odt")) {
            error = "cannot save " + path;
            return false;
        }
        (*Files)[path] = Paragraphs();
        return true;
    });
}

void FakeReportDocument::CutBlock(const std::string& begin, const std::string& end)
{
    Queue("CutBlock", "CutBlock(" + begin + "," + end + ")", [this, begin, end](std::string& error) {
        Normalize(Document);
        const std::vector<Found> b = FindAll(Document, begin), e = FindAll(Document, end);
        // Each marker must occur exactly once; in the same piece the offsets decide the order.
        const bool ordered = b.size() == 1 && e.size() == 1 &&
                             (b[0].piece < e[0].piece || (b[0].piece == e[0].piece && b[0].offset < e[0].offset));
        if (!ordered) {
            error = "the block markers are missing, repeated or out of order";
            return false;
        }
        // The end first: splitting there leaves the start's place alone.
        const std::size_t last = SplitAt(Document, e[0].piece, e[0].offset + end.size());
        const std::size_t first = SplitAt(Document, b[0].piece, b[0].offset);
        // Splitting off the text before the start marker adds a piece and moves the end by one.
        // With "ab[x]cd" and markers "[" and "]", the first split gives last = 1, the second gives
        // first = 1, and stop = 2 takes just "[x]". The markers stay in the block.
        const std::size_t stop = last + (first > b[0].piece ? 1 : 0);
        block_.assign(Document.begin() + std::ptrdiff_t(first), Document.begin() + std::ptrdiff_t(stop));
        Document.erase(Document.begin() + std::ptrdiff_t(first), Document.begin() + std::ptrdiff_t(stop));
        // The cursor also keeps the texts before and after the cut from being merged by Normalize.
        Document.insert(Document.begin() + std::ptrdiff_t(first), Piece{Kind::Cursor, std::string(), false});
        cut_ = true;
        return true;
    });
}

void FakeReportDocument::PasteBlock(const std::string& from, const std::string& to)
{
    Queue("PasteBlock", "PasteBlock(" + from + "," + to + ")", [this, from, to](std::string& error) {
        if (!cut_) {
            error = "nothing was cut";
            return false;
        }
        // Working on a copy keeps block_ as it was cut, so each paste starts from the same text.
        // Pasting from "_0001" to "_0002" turns "#Name_0001" into "#Name_0002".
        std::vector<Piece> copy = block_;
        for (Piece& p : copy) {
            if (!Matchable(p)) continue;
            std::string out;
            std::size_t last = 0;
            for (std::size_t at : Matches(p.Value, from)) {
                out += p.Value.substr(last, at - last) + to;
                last = at + from.size();
            }
            p.Value = out + p.Value.substr(last);
        }
        auto cursor = std::find_if(Document.begin(), Document.end(), [](const Piece& p) { return p.Type == Kind::Cursor; });
        // Inserting before the cursor leaves it behind the new copy, so successive pastes appear
        // in the order they were made.
        Document.insert(cursor, copy.begin(), copy.end());
        return true;
    });
}

void FakeReportDocument::Replace(const std::string& find, const report::Segments& with, bool all)
{
    std::string shown;
    for (const report::Segment& s : with) shown += (shown.empty() ? "" : "|") + SegmentText(s);
    Queue("Replace", "Replace(" + find + ",[" + shown + "]," + (all ? "all" : "first") + ")",
          [this, find, with, all](std::string&) {
              // Pictures are loaded when the step runs and noted once per Replace, however many
              // matches there are, even none. A file that cannot be read is noted with size 0 by
              // 0.
              for (const report::Segment& s : with)
                  if (s.Type == report::Segment::Kind::Picture) {
                      const QImage image(QString::fromStdString(s.Value));
                      Pictures.push_back({QFileInfo(QString::fromStdString(s.Value)).fileName().toStdString(),
                                          image.width(), image.height()});
                  }
              Normalize(Document);
              std::vector<Piece> out;
              bool done = false;
              for (Piece& p : Document) {
                  // Once the first match is replaced in "first" mode, the remaining pieces pass
                  // through unchanged.
                  if (done || !Matchable(p)) {
                      out.push_back(std::move(p));
                      continue;
                  }
                  std::size_t last = 0;
                  for (std::size_t at : Matches(p.Value, find)) {
                      out.push_back({Kind::Text, p.Value.substr(last, at - last), false});
                      for (const report::Segment& s : with) out.push_back(ToPiece(s));
                      last = at + find.size();
                      if (!all) {
                          done = true;
                          break;
                      }
                  }
                  // The rest after the last match, or the whole text when nothing matched.
                  out.push_back({Kind::Text, p.Value.substr(last), false});
              }
              Document = std::move(out);
              Normalize(Document);
              return true;
          });
}

void FakeReportDocument::MakePicturesInline()
{
    Queue("MakePicturesInline", "MakePicturesInline", [this](std::string&) {
        ++InlineRuns;
        return true;
    });
}

void FakeReportDocument::Print(const PrintSettings& s)
{
    // A FromPage of zero or less means the whole document, and ToPage is then ignored.
    const std::string pages = s.FromPage > 0 ? std::to_string(s.FromPage) + "-" + std::to_string(s.ToPage) : "all";
    Queue("Print",
          "Print(pdf=" + s.PdfFile + ",printer=" + s.Printer + ",copies=" + std::to_string(s.Copies) +
              ",pages=" + pages + ")",
          [](std::string&) { return true; });
}

void FakeReportDocument::Progress(int percent)
{
    Queue("Progress", "Progress(" + std::to_string(percent) + ")", [this, percent](std::string&) {
        if (OnProgress) OnProgress(percent);
        return true;
    });
}

void FakeReportDocument::Phase(const std::string& label)
{
    Queue("Phase", "Phase(" + label + ")", [this, label](std::string&) {
        const long long now = NowMs();
        // The label gets the time since the previous phase, or since the step began. The clock was
        // read before the callback, so the callback's own time counts towards the next phase.
        if (OnPhase) OnPhase(label, now - phaseStart_);
        phaseStart_ = now;
        return true;
    });
}

void FakeReportDocument::RunStep()
{
    Calls.push_back("RunStep");
    state_ = report::StepState::Running;
    if (!Hold) RunQueued();
}

void FakeReportDocument::Release()
{
    // Does nothing unless a held step is waiting, so a second Release has no effect.
    if (state_ == report::StepState::Running) RunQueued();
}

void FakeReportDocument::RunQueued()
{
    // The queue is emptied before anything runs: operations left over after a failure are dropped,
    // and those queued by a callback wait for the next step.
    std::vector<Op> ops = std::move(queued_);
    queued_.clear();
    phaseStart_ = NowMs();
    error_.clear();
    for (Op& op : ops) {
        // Runs are counted by name across all steps. With FailCall "SaveAs" and FailOccurrence 2,
        // the first save works and the second fails without touching Files.
        const int run = ++runs_[op.Name];
        if (op.Name == FailCall && run == FailOccurrence) {
            error_ = op.Call + " failed";
            state_ = report::StepState::Failed;
            return;
        }
        if (!op.Run(error_)) {
            state_ = report::StepState::Failed;
            return;
        }
    }
    state_ = report::StepState::Done;
}

report::StepState FakeReportDocument::State(std::string* error)
{
    if (error) *error = error_;
    return state_;
}

bool FakeReportDocument::OpenResult(std::function<void()> /*failedLater*/)
{
    Calls.push_back("OpenResult");
    Opened = true;
    // A report that nothing shows keeps its document.
    Closed = HandedOver;
    return HandedOver;
}

void FakeReportDocument::Close()
{
    Calls.push_back("Close");
    Closed = true;
}

std::vector<std::string> FakeReportDocument::Paragraphs() const
{
    std::vector<std::string> paragraphs(1);
    for (const Piece& p : Document) {
        switch (p.Type) {
        case Kind::Text: paragraphs.back() += p.Value; break;
        case Kind::LineBreak: paragraphs.back() += "<br>"; break;
        case Kind::Tab: paragraphs.back() += "\t"; break;
        case Kind::PageBreak: paragraphs.back() += "<page>"; break;
        case Kind::Picture:
            paragraphs.back() += "<pic:" + QFileInfo(QString::fromStdString(p.Value)).fileName().toStdString() + ">";
            break;
        case Kind::ParagraphEnd: paragraphs.emplace_back(); break;
        case Kind::Cursor: break;
        }
    }
    // Each paragraph end opens a new entry, so the last one is normally empty and is dropped. "a"
    // followed by an empty paragraph builds "a", "", "" and correctly returns two entries.
    if (paragraphs.back().empty()) paragraphs.pop_back();
    return paragraphs;
}

std::string FakeReportDocument::Text() const
{
    std::string text;
    for (const std::string& p : Paragraphs()) text += p + "\n";
    return text;
}
