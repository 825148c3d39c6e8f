// The results sentences of the analysis window: a paragraph for each sentence of every table,
// "subject: sentence" with the statistics' italics and subscripts, selectable, in a read-only
// view that lays out only the paragraphs in sight. The paragraphs are made into a document
// beside the computation, off the window's thread (sentencesDocument), so that the thousands
// of sentences of a hundred conditions' pairs cost the window's thread a few milliseconds.
#pragma once

#include <QPlainTextEdit>

#include <memory>

class QTextDocument;

namespace rmanova {

struct SummaryModel;

/// The sentences of `model` as a document for SentencesView, on any thread; it belongs to the
/// application's thread when it is returned and is deleted there.
std::shared_ptr<QTextDocument> sentencesDocument(const SummaryModel &model);

class SentencesView : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit SentencesView(QWidget *parent = nullptr);

    /// Shows `sentences` (sentencesDocument's) in place of what was shown; none: nothing.
    void setSentences(std::shared_ptr<QTextDocument> sentences);

private:
    std::shared_ptr<QTextDocument> sentences_;
};

} // namespace rmanova
