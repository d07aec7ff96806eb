/*
 * Hands subscribing, unsubscribing and sending on to the message bus made for this message type;
 * Broadcast wraps the sending page worker in a new message first.
 */
#include "editor/canvas/UClearPageWorkerMessage.h"

#include "Tavren/UWireMessageBus.h"

using TClearPageWorkerBus = TWireMessageBus<TClearPageWorkerMessage>;

void TClearPageWorkerMessage::Subscribe(QObject* AOwner, TListener AListener)
{
    TClearPageWorkerBus::Subscribe(AOwner, std::move(AListener));
}

void TClearPageWorkerMessage::Unsubscribe(QObject* AOwner)
{
    TClearPageWorkerBus::Unsubscribe(AOwner);
}

void TClearPageWorkerMessage::Broadcast(TWirePageWorker* ASender)
{
    TClearPageWorkerBus::Broadcast(TClearPageWorkerMessage(ASender));
}
