/*
 * Reads a shop's newest orders page by page over HTTP and answers once with all of them or with a
 * reason for none. fetch() checks the credentials, then requestPage() and pageRead() take turns,
 * each page's cursor leading to the next request, until a page is the last, the page limit is
 * reached or something fails. A shared Job carries the orders and callbacks along this chain. Each
 * way out goes through finish(), or through failLater() when nothing was sent.
 */
#include "shopify/services/shopify_api.h"
#include "shopify/shopify_order.h"
#include "core/error.h"
#include "core/json_impl.h"

#include <QCoreApplication>
#include <QTimer>
#include <memory>

namespace ShopifyAPI {

namespace {

// One fetch: its pages so far and where to answer. Lives as long as a
// request of it is under way.
struct Job {
    // Not owned, like the clock below: both must outlive the run, since later pages still use
    // them.
    HttpClient *http;
    QString token;
    QString shop;
    QUrl url;
    CancelToken cancel;
    const Clock *clock;
    std::function<void(const Progress &)> progress;
    // Emptied by finish(), so a second ending of the same job would answer nobody.
    std::function<void(const Outcome &)> done;
    QList<LocalOrder> orders;
    int page = 0;
};

// Cancellation overrides whatever the page brought, even a complete read, and an outcome that is
// not ok loses its orders, so the caller never sees half a read.
void finish(const std::shared_ptr<Job> &job, Outcome outcome)
{
    if (job->cancel.isCancelled())
        outcome = Outcome{{}, {}, true};
    if (!outcome.ok())
        outcome.orders.clear();
    // Moved out before the call, so what the callback captured is released when this function
    // returns and not with the last holder of the job.
    auto done = std::move(job->done);
    job->done = nullptr;
    if (done)
        done(outcome);
}

// Posts the answer to the event loop, so `done` does not run while fetch() is still on the
// caller's stack. The token is looked at when the timer fires: a cancel made in between turns the
// message into a cancelled outcome.
void failLater(std::function<void(const Outcome &)> done, const CancelToken &cancel, const QString &message)
{
    QTimer::singleShot(0, qApp, [done = std::move(done), cancel, message] {
        done(cancel.isCancelled() ? Outcome{{}, {}, true} : Outcome{{}, message, false});
    });
}

// Declared ahead because the two functions call each other.
void requestPage(const std::shared_ptr<Job> &job, const std::optional<QString> &cursor);

void pageRead(const std::shared_ptr<Job> &job, const HttpResult &r)
{
    using O = HttpResult::Outcome;
    // Only an answered request has a status worth reading; the other outcomes end the job here.
    switch (r.outcome) {
    case O::cancelled: return finish(job, Outcome{{}, {}, true});
    case O::transport: return finish(job, Outcome{{}, contactMessage(), false});
    case O::idleTimeout:
    case O::overallTimeout: return finish(job, Outcome{{}, timeoutMessage(), false});
    case O::tooLarge: return finish(job, Outcome{{}, failedMessage(), false});
    case O::answered: break;
    }
    // Any status but 200: a refused token, a missing permission, no such
    // shop, throttling, a server fault or a redirect (never followed).
    if (r.status != 200)
        return finish(job, Outcome{{}, failedMessage(), false, r.status == 401 || r.status == 403});
    ShopifyResponse reply;
    try {
        reply = json::decode<ShopifyResponse>(r.body);
    } catch (const json::DecodeError &e) {
        return finish(job, Outcome{{}, QStringLiteral("A resposta do Shopify não pôde ser lida: ") + e.message(), false});
    }
    // GraphQL reports its errors inside a 200 reply. An empty error list counts as none, but a
    // single error refuses the page even if data came with it.
    if ((reply.errors && !reply.errors->isEmpty()) || !reply.data)
        return finish(job, Outcome{{}, refusedMessage(), false});
    const Instant now = job->clock->now();
    for (const ShopifyOrder &node : reply.data->orders.nodes)
        job->orders.append(node.local(job->shop, now));
    // Counted before the limit is tested: a shop with 500 orders stops after page 4 with 200, one
    // with 120 stops at page 3 because hasNextPage is false.
    ++job->page;
    if (job->progress)
        job->progress(Progress{job->page, job->orders.size()});
    const ShopifyResponse::Page &info = reply.data->orders.pageInfo;
    // A next page without a cursor must end the read too: a null cursor would ask for the first
    // page again.
    if (!info.hasNextPage || !info.endCursor || job->page >= pagesPerFetch)
        return finish(job, Outcome{job->orders, {}, false});
    requestPage(job, info.endCursor);
}

void requestPage(const std::shared_ptr<Job> &job, const std::optional<QString> &cursor)
{
    // The progress callback or the wait for the first timer may have cancelled the run since the
    // last check.
    if (job->cancel.isCancelled())
        return finish(job, Outcome{{}, {}, true});
    HttpRequest request;
    request.method = "POST";
    request.url = job->url;
    request.headers = {{"X-Shopify-Access-Token", job->token.toUtf8()}, {"Content-Type", "application/json"}};
    request.body = ShopifyQuery::body(cursor);
    request.idleTimeoutMs = requestTimeoutMs;
    request.overallTimeoutMs = resourceTimeoutMs;
    // The callback's copy of the pointer keeps the job alive until the answer comes.
    job->http->send(request, job->cancel, [job](const HttpResult &r) { pageRead(job, r); });
}

} // namespace

void fetch(HttpClient &http, const ShopifyCredentials &credentials, const CancelToken &cancel, const Clock &clock,
           std::function<void(const Progress &)> progress, std::function<void(const Outcome &)> done)
{
    QString shop;
    try {
        // Credentials hold the shop as typed, so each run normalises it again, stored connections
        // included.
        shop = normalizedShop(credentials.shop);
    } catch (const WorkspaceError &e) {
        return failLater(std::move(done), cancel, e.message());
    }
    if (credentials.token.isEmpty())
        return failLater(std::move(done), cancel, tokenMessage());
    const std::optional<QUrl> url = endpoint(shop);
    if (!url)
        return failLater(std::move(done), cancel, contactMessage());
    // A token with a line break in it would end the header: nothing the
    // shop issues looks like that, so it is refused before it is sent.
    if (credentials.token.contains(u'\n') || credentials.token.contains(u'\r'))
        return failLater(std::move(done), cancel, failedMessage());
    // The values follow the order of Job's fields, so a field added or moved there must be matched
    // here.
    auto job = std::make_shared<Job>(Job{&http, credentials.token, shop, *url, cancel, &clock, std::move(progress),
                                         std::move(done), {}, 0});
    // The first request also starts later, so the caller's state is settled.
    QTimer::singleShot(0, qApp, [job] { requestPage(job, std::nullopt); });
}

} // namespace ShopifyAPI
