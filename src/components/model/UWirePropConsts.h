#pragma once
// The property panel's map of component properties: for each published property the
// row's title, the editor control, the panel section, whether it may differ per component
// state and whether the format painter copies it, and two layout sizes. Titles and
// sections are message texts, so the table is built again on every language switch.
#include <QString>
#include <memory>
#include <mutex>
#include <vector>

class TPropMapEntry {
public:
    int Index = 0;
    QString Name;
    QString Title;
    QString CategoryID;
    bool IsSupportState = false;
    bool IsSupportStyleCopy = false;
    QString PropControlClassName;
    float TitleWidth = 0;
    float PropItemSize = 0;
};

class TPropMap {
public:
    TPropMap() = delete;
    // A copy of the table, in table order.
    static std::vector<TPropMapEntry> GetItems();
    static int Count();
    // Raises for an empty table.
    static TPropMapEntry GetFirstItem();
    // The first entry of that name, without regard to case; false when there is none.
    static bool GetItem(const QString& APropName, TPropMapEntry& AEntry);
    static QString FindPropControlClassName(const QString& APropName);
    static bool GetIsSupportStyleCopy(const QString& APropName);
    // Builds the table from the current message table (what a language switch does).
    static void Rebuild();
    // Subscribes the table to language switches and builds it when a language is loaded;
    // done once at start-up (and on first use otherwise).
    static void Initialize();
};
