#pragma once
// The local picture of the template catalogue: every known template of the three kinds,
// the categories of each kind, and "index.xml" in the templates folder, which carries them
// from one run to the next. Template files and thumbnails lie beside it in the folders the
// templates name; a merge that drops or renews a template deletes them.
#include "online/UWireAbstractTemplate.h"

#include <QList>
#include <QString>

class TTemplateFileManager {
public:
    // Loads "index.xml" when there is one.
    TTemplateFileManager();
    // Writes "index.xml".
    ~TTemplateFileManager();
    TTemplateFileManager(const TTemplateFileManager&) = delete;
    TTemplateFileManager& operator=(const TTemplateFileManager&) = delete;

    const QList<TAbstractTemplate>& TemplateList() const { return FTemplateList; }
    const QList<TTemplateTypeIDItem>& ProjectCategoryList() const { return FProjectCategoryList; }
    const QList<TTemplateTypeIDItem>& SampleCategoryList() const { return FSampleCategoryList; }
    const QList<TTemplateTypeIDItem>& PageFuncList() const { return FPageFuncList; }
    const QList<TTemplateTypeIDItem>& TemplateTypeList() const { return FTemplateTypeList; }

    // Replace the categories of one kind.
    void SetTemplateCategory(const QList<TTemplateTypeIDItem>& AList);
    void SetSampleCategory(const QList<TTemplateTypeIDItem>& AList);
    void SetPageCategory(const QList<TTemplateTypeIDItem>& AList);
    // Merges the service's list of one kind: an entry whose update time changed loses its
    // downloaded file and thumbnail, one the service no longer lists goes with them.
    // Entries of the other kinds stay. Throws when a file cannot be deleted.
    void SetTemplateList(TWireTemplateType ATemplateType, const QList<TAbstractTemplate>& AList);

    // -2 for the "All" title, -1 when no category of the kind has the title.
    int GetTemplateTypeIDByTitle(TTemplateCategory ATemplateType, const QString& ATitle) const;
    // The "All" title for -2; empty when no category of the kind has the ID.
    QString GetTemplateTypeTileByID(TTemplateCategory ATemplateType, int AID) const;

    // Writes "index.xml" in place of the old one (written aside and renamed); false when
    // it could not.
    bool SaveIndex() const;
    static QString GetIndexFilePath();

private:
    bool LoadIndex();
    void SetCategories(TTemplateCategory AKind, QList<TTemplateTypeIDItem>& AOwn, const QList<TTemplateTypeIDItem>& AList);
    void AddCategory(QList<TTemplateTypeIDItem>& AOwn, const TTemplateTypeIDItem& AItem);

    QList<TAbstractTemplate> FTemplateList;
    QList<TTemplateTypeIDItem> FProjectCategoryList;
    QList<TTemplateTypeIDItem> FSampleCategoryList;
    QList<TTemplateTypeIDItem> FPageFuncList;
    QList<TTemplateTypeIDItem> FTemplateTypeList;
};

// The time texts of the index: ISO 8601 in UTC with milliseconds, so that a time read back
// equals the service's to the millisecond whatever the locale. Reading also takes the
// locale's short form that earlier indexes were written in.
QString TemplateIndexTimeText(const QDateTime& ATime);
QDateTime TemplateIndexTimeFromText(const QString& AText);
