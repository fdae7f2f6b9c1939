#pragma once
#include "core/json_fwd.h"

struct WorkTask;

// One line of an order; also the exact shape of a line item of the shop's
// order query.
struct OrderLine {
    QString name;
    qint64 quantity = 0;

    OrderLine() = default;
    OrderLine(QString name, qint64 quantity) : name(std::move(name)), quantity(quantity) {}

    template <class F>
    static void fields(F &&f)
    {
        f("name", &OrderLine::name);
        f("quantity", &OrderLine::quantity);
    }
};

// One order of a space's register: typed by hand or imported from a shop.
// `status` is free text ("Por tratar", "Em preparação", "Enviada",
// "Entregue", "Cancelada", "Processada" are the ones the program writes).
struct LocalOrder {
    QUuid id;
    QString title;
    QString reference;
    QString status = QStringLiteral("Por tratar");
    Instant date;
    std::optional<QString> externalID; // shop domain, ":", the shop's order id
    std::optional<QString> shop;
    std::optional<QList<OrderLine>> items;
    std::optional<QString> total;      // the decimal text the shop sent
    std::optional<QString> currency;
    std::optional<QString> financialStatus;
    std::optional<QString> fulfillment;
    std::optional<Instant> updated;
    std::optional<QUuid> taskID;       // the follow-up task

    LocalOrder() = default; // blank, for reading
    // A new order "Por tratar", placed now unless `date` is given.
    LocalOrder(QString title, QString reference, Instant date);
    RECORD_MEMBERS(LocalOrder)

    template <class F>
    static void fields(F &&f)
    {
        f("id", &LocalOrder::id);
        f("title", &LocalOrder::title);
        f("reference", &LocalOrder::reference);
        f("status", &LocalOrder::status);
        f("date", &LocalOrder::date);
        f("externalID", &LocalOrder::externalID);
        f("shop", &LocalOrder::shop);
        f("items", &LocalOrder::items);
        f("total", &LocalOrder::total);
        f("currency", &LocalOrder::currency);
        f("financialStatus", &LocalOrder::financialStatus);
        f("fulfillment", &LocalOrder::fulfillment);
        f("updated", &LocalOrder::updated);
        f("taskID", &LocalOrder::taskID);
    }
};

// Merges imported orders into a register (absent = empty; present after).
// An incoming order with a key replaces, in place, the first order with
// the same key and keeps that order's id and task link; every other
// incoming order is appended. The caller stamps the import time.
void importOrdersInto(std::optional<QList<LocalOrder>> &orders, const QList<LocalOrder> &incoming);

// Gives the order `orderID` a follow-up task unless the task it links to
// still exists (archived tasks count): appends a new task to `tasks` and
// links it. Does nothing when no order has that id.
void taskForOrderIn(std::optional<QList<LocalOrder>> &orders, QList<WorkTask> &tasks, const QUuid &orderID);

JSON_RECORD(OrderLine)
JSON_RECORD(LocalOrder)
