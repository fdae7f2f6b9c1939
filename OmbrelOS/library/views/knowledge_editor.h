#pragma once
// The sheet that writes or changes one knowledge page and stores it in a
// space with one commit: title, client context, text, source, linked table
// and whether the space's agents may use it. It edits a copy; closing it
// without saving stores nothing.
#include "records/client.h"

#include <QDialog>
#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class Store;

class KnowledgeEditor final : public QDialog {
    Q_OBJECT
public:
    // `spaceID`: the space whose list receives the page (the active space).
    KnowledgeEditor(Store &store, const Knowledge &item, std::optional<QUuid> spaceID, QWidget *parent = nullptr);

    // Opens the editor as a sheet over `parent`; `onClose` runs once when it
    // closes, saved or not.
    static KnowledgeEditor *present(Store &store, const Knowledge &item, std::optional<QUuid> spaceID, QWidget *parent,
                                    std::function<void()> onClose = {});

    const Knowledge &draft() const { return m_value; }

private:
    void refreshSave();
    void save();

    Store &m_store;
    std::optional<QUuid> m_spaceID;
    Knowledge m_value;
    QString m_client; // UUID text, empty for none
    QString m_table;
    QPushButton *m_save = nullptr;
};
