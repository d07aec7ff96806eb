#pragma once
// Readers and writers of the project index "Main.wfk" (one class per part of it) and of
// the three configuration files in "Config". Each is made for one call and dropped.
#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>
#include <pugixml.hpp>

class TWireAbstractDocument;
class TWireAbstractNode;
class TWireAbstractPage;
class TWirePageParam;
class TWireProjectParam;
class TWirePreviewParam;
class TWireColorParams;
class TWireEnterpriseParam;
class TDocumentImageList;

// ---- shared helpers of the project files ------------------------------------------------

// Strips code units up to U+0020 from both ends (ideographic and no-break spaces are part
// of a title).
QString TrimBlank(const QString& AText);
// Compares dotted versions part by part as numbers ("10.0" is newer than "2.9").
int CompareVersion(const QString& A, const QString& B);
QString ProjectDateToText(const QDateTime& AValue);
// The current time for a missing or unreadable text.
QDateTime ProjectTextToDate(const QString& AText);
// Parses an index or configuration file; a document type declaration is refused.
void LoadProjectXml(pugi::xml_document& ADocument, const QByteArray& ABytes);
// UTF-8 with a byte-order mark, no declaration, two-space indentation, no line end after
// the root.
QByteArray SaveProjectXml(const pugi::xml_document& ADocument);

inline constexpr const char* CurrentPageVersion = "5.3";
inline constexpr const char* CurrentProjectVersion = "2.9";
inline constexpr const char* CurrentLinkSourceVersion = "1.02";

// Called for each image key that a page or master of the index lists.
using TImageProc = std::function<void(const QString& AKey, TWireAbstractPage* APage)>;

// ---- index parts -----------------------------------------------------------------------

class TAbstractDocumentIndexReader {
public:
    virtual ~TAbstractDocumentIndexReader() = default;
    virtual void ReadParams() = 0;
    virtual void WriteParams() = 0;

protected:
    explicit TAbstractDocumentIndexReader(pugi::xml_node ARoot);
    pugi::xml_node FRoot;
};

class TWirePageParamWrapper : public TAbstractDocumentIndexReader {
public:
    TWirePageParamWrapper(TWirePageParam* AParams, pugi::xml_node ARoot);
    void ReadParams() override;
    void WriteParams() override;

private:
    TWirePageParam* FParams;
};

class TWireProjectParamWrapper : public TAbstractDocumentIndexReader {
public:
    TWireProjectParamWrapper(TWireProjectParam* AParams, pugi::xml_node ARoot);
    void ReadParams() override;
    void WriteParams() override;

private:
    TWireProjectParam* FParams;
};

class TWireImagesWrapper : public TAbstractDocumentIndexReader {
public:
    TWireImagesWrapper(TDocumentImageList* AImages, pugi::xml_node ARoot);
    void ReadParams() override;
    void WriteParams() override;

private:
    TDocumentImageList* FImages;
};

class TWireEnterpriseInfoWrapper : public TAbstractDocumentIndexReader {
public:
    TWireEnterpriseInfoWrapper(TWireEnterpriseParam* AParams, pugi::xml_node ARoot);
    void ReadParams() override;
    void WriteParams() override;

private:
    TWireEnterpriseParam* FParams;
};

class TWireDeletedDataWrapper : public TAbstractDocumentIndexReader {
public:
    TWireDeletedDataWrapper(TWireAbstractDocument* ADocument, pugi::xml_node ARoot);
    void ReadParams() override;
    void WriteParams() override;

private:
    TWireAbstractDocument* FDocument;
};

class TWireDataWrapperBase : public TAbstractDocumentIndexReader {
public:
    TWireDataWrapperBase(TWireAbstractDocument* ADocument, pugi::xml_node ARoot);
    void ReadParams() override { ReadParams(TImageProc()); }
    virtual void ReadParams(const TImageProc& AImageProc) = 0;

protected:
    // Reads the "page" children of AElement into AParent.
    void ReadPages(TWireAbstractNode* AParent, const pugi::xml_node& AElement, const TImageProc& AImageProc);
    void WritePages(const TWireAbstractNode* AModule, pugi::xml_node AElement) const;
    TWireAbstractDocument* FDocument;

private:
    void ReadPageLevel(TWireAbstractNode* AParent, const pugi::xml_node& AElement, const TImageProc& AImageProc,
                       QSet<QString>& ARead, int ADepth);
    void WritePage(const TWireAbstractNode* ANode, pugi::xml_node AParent) const;
};

class TWireMainDataWrapperBase : public TWireDataWrapperBase {
public:
    using TWireDataWrapperBase::TWireDataWrapperBase;
};

class TWireMainDataWrapper : public TWireMainDataWrapperBase {
public:
    using TWireMainDataWrapperBase::TWireMainDataWrapperBase;
    using TWireDataWrapperBase::ReadParams;
    void ReadParams(const TImageProc& AImageProc) override;
    void WriteParams() override;
};

class TWireMainRecoveryDataWrapper : public TWireMainDataWrapperBase {
public:
    using TWireMainDataWrapperBase::TWireMainDataWrapperBase;
    using TWireDataWrapperBase::ReadParams;
    void ReadParams(const TImageProc& AImageProc) override;
    void WriteParams() override;
};

class TWireMasterDataWrapper : public TWireDataWrapperBase {
public:
    using TWireDataWrapperBase::TWireDataWrapperBase;
    using TWireDataWrapperBase::ReadParams;
    void ReadParams(const TImageProc& AImageProc) override;
    void WriteParams() override;
};

// ---- configuration files ----------------------------------------------------------------

class TAbstractDocumentReader {
public:
    virtual ~TAbstractDocumentReader() = default;
    virtual void ReadParams(const std::optional<QByteArray>& AStream) = 0;
    virtual QByteArray WriteParams() = 0;
};

class TWirePreviewParamWrapper : public TAbstractDocumentReader {
public:
    explicit TWirePreviewParamWrapper(TWirePreviewParam* AParams);
    void ReadParams(const std::optional<QByteArray>& AStream) override;
    QByteArray WriteParams() override;

private:
    TWirePreviewParam* FParams;
};

class TWireColorParamWrapper : public TAbstractDocumentReader {
public:
    explicit TWireColorParamWrapper(TWireColorParams* AParams);
    void ReadParams(const std::optional<QByteArray>& AStream) override;
    QByteArray WriteParams() override;

private:
    TWireColorParams* FParams;
};

// Without a stream, ReadParams rebuilds the sources from the pages' stored XML.
class TWireComLinkSourceWrapper : public TAbstractDocumentReader {
public:
    explicit TWireComLinkSourceWrapper(TWireAbstractDocument* ADocument);
    void ReadParams(const std::optional<QByteArray>& AStream) override;
    // Raises EIngoreInfoError when there are more than 30 sources per page on average.
    QByteArray WriteParams() override;
    void RebuildFromPages();

private:
    TWireAbstractDocument* FDocument;
};
