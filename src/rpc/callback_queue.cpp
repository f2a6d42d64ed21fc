/*
 * Starts one throwaway call on a channel that is kept for good, so grpc's shared callback queue
 * stays in use.
 */
#include "rpc/callback_queue.h"

#include <grpcpp/create_channel.h>
#include <grpcpp/generic/generic_stub.h>

#include <chrono>
#include <memory>

namespace norvale {

void holdCallbackQueue() {
  struct Anchor {
    std::shared_ptr<grpc::Channel> channel;
    grpc::ClientContext context;
    grpc::ByteBuffer request;
    grpc::ByteBuffer response;
  };
  // The static initialiser runs once, even with concurrent callers. The Anchor is never deleted:
  // its channel must last, and the call may still use its context and buffers after this returns.
  static Anchor *const anchor = [] {
    auto *held = new Anchor;
    const grpc::Slice empty;
    held->request = grpc::ByteBuffer(&empty, 1);
    held->channel = grpc::CreateChannel("127.0.0.1:9", grpc::InsecureChannelCredentials());
    // Already past its deadline: the call ends at once and never connects.
    held->context.set_deadline(std::chrono::system_clock::now());
    grpc::GenericStub stub(held->channel);
    stub.UnaryCall(&held->context, "/norvale.Anchor/Hold", grpc::StubOptions(), &held->request,
                   &held->response, [](const grpc::Status &) {});
    return held;
  }();
  (void)anchor;
}

} // namespace norvale
