#include "update/early_request.h"

#include "framework/win_thread.h"

#include <new>
#include <utility>

namespace {

// A busy server's answer: the same request later may well get the object.
bool IsBusyAnswer(int status) {
    return status == kHttpTooManyRequests || status == kHttpServiceUnavailable;
}

} // namespace

EarlyRequest::EarlyRequest(const TransferRequest& request, std::string object, int capacity)
    : m_request(request), m_capacity(capacity) {
    m_request.strObject = std::move(object);
    m_request.pProgressText = &m_progress;
    m_request.pHaltFlag = &m_halted;
    // Pages of the buffer that the body never reaches are never touched.
    m_buffer.reset(new (std::nothrow) char[static_cast<std::size_t>(capacity)]);
    if (!m_buffer) return;
    std::lock_guard lock(m_mutex);
    m_bRunning = AfxBeginThread(&EarlyRequest::WorkerBody, this) != nullptr;
    m_bMade = m_bRunning;
}

EarlyRequest::~EarlyRequest() {
    Halt();
}

unsigned int EarlyRequest::WorkerBody(void* self) {
    static_cast<EarlyRequest*>(self)->Work();
    return 0;
}

void EarlyRequest::Work() {
    TransferReply reply;
    int length = 0;
    const int result =
        m_request.Transfer(kTransferAgent, m_buffer.get(), m_capacity, m_capacity, length, reply);
    std::lock_guard lock(m_mutex);
    m_iResult = result;
    m_iLength = length;
    m_reply = std::move(reply);
    m_bRunning = false;
    m_ended.notify_all();
}

bool EarlyRequest::Wait() {
    std::unique_lock lock(m_mutex);
    m_ended.wait(lock, [this] { return !m_bRunning; });
    return m_bMade && m_reply.iStatus != 0;
}

void EarlyRequest::Halt() {
    m_halted = 1;
    std::unique_lock lock(m_mutex);
    m_ended.wait(lock, [this] { return !m_bRunning; });
}

bool EarlyRequest::Receive(TransferRequest& request, bool stale, std::string_view& body,
                           TransferReply& reply) {
    if (!m_buffer) return false;
    Wait();
    // A request that was never made (no thread for it), got no answer, or got a busy server's
    // answer that the run has waited out since, is made again, alone.
    const bool noAnswer = m_iResult == 0 && m_reply.iStatus == 0 && m_reply.dwError != 0;
    const bool again = !m_bMade || noAnswer || (stale && IsBusyAnswer(m_reply.iStatus));
    if (again) {
        if (request.StopAsked()) return false;
        request.strObject = m_request.strObject;
        m_reply = TransferReply{};
        m_iLength = 0;
        m_iResult = request.Transfer(kTransferAgent, m_buffer.get(), m_capacity, m_capacity,
                                     m_iLength, m_reply);
    }
    reply = m_reply;
    body = std::string_view(m_buffer.get(), static_cast<std::size_t>(m_iResult ? m_iLength : 0));
    return m_iResult != 0;
}
