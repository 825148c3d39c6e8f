#include "ui/sentences_view.h"

#include "statistics/render/span_writer.h"
#include "statistics/tables/summary_model.h"

#include <QCoreApplication>
#include <QPlainTextDocumentLayout>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>

#include <utility>

namespace rmanova {
namespace {

QTextCharFormat formatOf(Span::Style style) {
    QTextCharFormat format;
    if (style == Span::Style::Italic) {
        format.setFontItalic(true);
    } else if (style == Span::Style::Subscript) {
        format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    }
    return format;
}

} // namespace

std::shared_ptr<QTextDocument> sentencesDocument(const SummaryModel &model) {
    auto document = std::make_unique<QTextDocument>();
    {
        const QTextCharFormat plain = formatOf(Span::Style::Plain);
        document->setUndoRedoEnabled(false);
        QTextCursor cursor(document.get());
        cursor.beginEditBlock(); // one change for the whole, a third of the time
        bool first = true;
        for (const Table &table : model.tables) {
            for (const Sentence &sentence : table.sentences) {
                if (!first) {
                    cursor.insertBlock();
                }
                first = false;
                cursor.insertText(QString::fromStdString(oneLine(sentence.subject) + ": "), plain);
                for (const Span &span : sentence.text.spans) {
                    cursor.insertText(QString::fromStdString(oneLine(span.text)),
                                      formatOf(span.style));
                }
            }
        }
        cursor.endEditBlock();
    }
    // Laid out by the view, a paragraph at a time as it comes in sight: the layout is given
    // only now, so that building the paragraphs above lays out none of them.
    document->setDocumentLayout(new QPlainTextDocumentLayout(document.get()));
    if (QCoreApplication *application = QCoreApplication::instance()) {
        document->moveToThread(application->thread());
    }
    return {document.release(), [](QTextDocument *d) { d->deleteLater(); }};
}

SentencesView::SentencesView(QWidget *parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
}

void SentencesView::setSentences(std::shared_ptr<QTextDocument> sentences) {
    if (sentences) {
        setDocument(sentences.get());
    } else {
        setDocument(new QTextDocument(this)); // setDocument needs the layout above
        document()->setDocumentLayout(new QPlainTextDocumentLayout(document()));
    }
    sentences_ = std::move(sentences); // the one shown before goes once it is not shown
}

} // namespace rmanova
