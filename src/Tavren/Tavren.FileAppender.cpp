#include "Tavren/Tavren.FileAppender.h"

TFileAppender::TFileAppender(const QString& fileName) : FFilename(fileName)
{
    // Made here rather than through the virtual: a subclass is not yet built.
    FPrintWriter = TFileAppender::CreatePrintWriter();
}

TFileAppender::~TFileAppender() = default;

std::unique_ptr<TAbstractPrintWriter> TFileAppender::CreatePrintWriter()
{
    return std::make_unique<TQueuePrintWriter>(FFilename);
}

void TFileAppender::DoAppend(const TLoggingEvent* event)
{
    const std::shared_ptr<ILoggingFormat> format = GetFormat();
    if (!format || !event)
        return;
    FPrintWriter->Println(format->Format(event));
}
