#pragma once

#include "messages.h"

#include <grpcpp/grpcpp.h>
#include <grpcpp/impl/codegen/server_callback_handlers.h>

#include <functional>
#include <memory>

namespace norvale::deskd {

// One unary call whose request the service reads itself. gRPC's own handlers answer a request that
// is not a valid message with 12 and no words; read here, it is answered with 3 (the caller's
// mistake) and a sentence, and nothing is logged for it.
template <class Request, class Response> struct UnaryCall {
  grpc::CallbackServerContext *context = nullptr;
  grpc::ServerUnaryReactor *reactor = nullptr;
  Request request;
  Response response;

  // Encodes the response of a successful call and ends the call with `status`.
  static void finish(std::shared_ptr<UnaryCall> call, grpc::Status status) {
    if (status.ok()) {
      bool ownBuffer = false;
      status = grpc::SerializationTraits<Response>::Serialize(call->response, call->out, &ownBuffer);
    }
    call->reactor->Finish(status);
  }

  // A handler for grpc::Service::MarkMethodRawCallback that reads the request and hands the call to
  // `serve`, which must finish it exactly once, now or later.
  static grpc::internal::MethodHandler *handler(std::function<void(std::shared_ptr<UnaryCall>)> serve) {
    return new grpc::internal::CallbackUnaryHandler<grpc::ByteBuffer, grpc::ByteBuffer>(
        [serve = std::move(serve)](grpc::CallbackServerContext *context, const grpc::ByteBuffer *in,
                                   grpc::ByteBuffer *out) {
          auto call = std::make_shared<UnaryCall>();
          call->context = context;
          call->reactor = context->DefaultReactor();
          call->out = out;
          // Reading consumes the buffer; the copy shares its slices.
          grpc::ByteBuffer request(*in);
          if (!grpc::SerializationTraits<Request>::Deserialize(&request, &call->request).ok()) {
            call->reactor->Finish(
                grpc::Status(grpc::StatusCode::INVALID_ARGUMENT, messages::kUnreadableRequest));
            return call->reactor;
          }
          grpc::ServerUnaryReactor *reactor = call->reactor;
          serve(std::move(call));
          return reactor;
        });
  }

  grpc::ByteBuffer *out = nullptr;
};

} // namespace norvale::deskd
