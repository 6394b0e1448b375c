// The other side of our SOAP contracts, written by nobody here: gSOAP's
// service and proxy, generated at build time from the WSDL ven111-services
// writes for ICargas and ICTe, in strict mode (a message that does not follow
// the schema is refused).
//
//   gsoap_peer serve DUMPFILE  serves on 127.0.0.1 and prints its port; every
//                            load AdicionarCarga receives is written to
//                            DUMPFILE as gSOAP serialises it
//   gsoap_peer fetch URL       calls BuscarCarga at URL and prints the first
//                            load of the answer as gSOAP serialises it
//
// A few operations answer so that the caller can check what arrived:
// AgruparCargas the sum and count of its protocols, EnviarArquivoXMLCTe the
// size and hexadecimal bytes of its stream, FecharCarga a fault with detail.
#include "soapICargasBindingProxy.h"
#include "soapICargasBindingService.h"

#include "ICargasBinding.nsmap"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

namespace {

const soap_mode strictMode = SOAP_XML_STRICT | SOAP_C_UTFSTRING;
constexpr int idleSeconds = 60;  // an orphaned server ends by itself

// Serialises a value with a context of its own, away from the one serving.
template<class Write> void serialise(std::ostream &out, Write write)
{
    struct soap *context = soap_new1(SOAP_C_UTFSTRING | SOAP_XML_INDENT);
    context->os = &out;
    write(context);
    context->os = nullptr;
    soap_destroy(context);
    soap_end(context);
    soap_free(context);
}

template<class T> T *make(struct soap *soap, T value)
{
    T *p = static_cast<T *>(soap_malloc(soap, sizeof(T)));
    *p = value;
    return p;
}

std::string *text(struct soap *soap, const std::string &value)
{
    std::string *p = soap_new_std__string(soap);
    *p = value;
    return p;
}

class Peer : public ICargasBindingService {
public:
    explicit Peer(std::string dumpPath) : ICargasBindingService(strictMode), m_dumpPath(std::move(dumpPath)) {}

    int AdicionarCarga(_tempuri__AdicionarCarga *request, _tempuri__AdicionarCargaResponse &response) override
    {
        if (!request->cargaIntegracao)
            return soap_senderfault("cargaIntegracao is missing", nullptr);
        std::ofstream dump(m_dumpPath, std::ios::binary);
        serialise(dump, [&](struct soap *context) { soap_write_carga__CargaIntegracao(context, request->cargaIntegracao); });
        auto *protocolos = soap_new_carga__Protocolos(soap);
        protocolos->protocoloIntegracaoCarga = make(soap, 41);
        protocolos->protocoloIntegracaoPedido = make(soap, 42);
        auto *result = soap_new_sgt__RetornoOfProtocolosVQbIXuKl(soap);
        result->Status = make(soap, true);
        result->Objeto = protocolos;
        response.AdicionarCargaResult = result;
        return SOAP_OK;
    }

    int AgruparCargas(_tempuri__AgruparCargas *request, _tempuri__AgruparCargasResponse &response) override
    {
        long long sum = 0;
        std::size_t count = 0;
        if (request->ProtocoloCargas)
            for (int protocolo : request->ProtocoloCargas->int_) {
                sum += protocolo;
                ++count;
            }
        auto *result = soap_new_sgt__RetornoOfint(soap);
        result->Status = make(soap, true);
        result->Objeto = make(soap, int(sum % 1000000007));
        result->Mensagem = text(soap, std::to_string(count) + " protocols, sum " + std::to_string(sum));
        response.AgruparCargasResult = result;
        return SOAP_OK;
    }

    int EnviarArquivoXMLCTe(_tempuri__EnviarArquivoXMLCTe *request, _tempuri__EnviarArquivoXMLCTeResponse &response) override
    {
        std::string hex;
        int size = 0;
        if (request->arquivo && request->arquivo->__ptr) {
            size = request->arquivo->__size;
            static const char digits[] = "0123456789abcdef";
            for (int i = 0; i < size; ++i) {
                hex += digits[request->arquivo->__ptr[i] >> 4];
                hex += digits[request->arquivo->__ptr[i] & 15];
            }
        }
        auto *result = soap_new_sgt__RetornoOfstring(soap);
        result->Status = make(soap, true);
        result->Objeto = text(soap, hex);
        result->Mensagem = text(soap, std::to_string(size) + " bytes");
        response.EnviarArquivoXMLCTeResult = result;
        return SOAP_OK;
    }

    int FecharCarga(_tempuri__FecharCarga *, _tempuri__FecharCargaResponse &) override
    {
        return soap_senderfault("A carga não pode ser fechada",
                                "<ErroCarga xmlns=\"urn:peer\"><Codigo>409</Codigo><Motivo>Carga já fechada</Motivo></ErroCarga>");
    }

private:
    std::string m_dumpPath;
};

int serve(const char *dumpPath)
{
    Peer peer(dumpPath);
    peer.soap->bind_flags = SO_REUSEADDR;
    peer.soap->accept_timeout = idleSeconds;
    if (!soap_valid_socket(peer.bind("127.0.0.1", 0, 16))) {
        peer.soap_stream_fault(std::cerr);
        return 1;
    }
    sockaddr_in address{};
    socklen_t size = sizeof address;
    if (getsockname(peer.soap->master, reinterpret_cast<sockaddr *>(&address), &size) != 0) {
        std::perror("getsockname");
        return 1;
    }
    std::printf("%d\n", int(ntohs(address.sin_port)));
    std::fflush(stdout);
    while (true) {
        if (!soap_valid_socket(peer.accept())) {
            if (peer.soap->errnum == 0)  // idle for idleSeconds: nobody needs us any more
                return 0;
            peer.soap_stream_fault(std::cerr);
            return 1;
        }
        if (peer.serve() != SOAP_OK)  // the fault went back to the caller; keep a note
            peer.soap_stream_fault(std::cerr);
        peer.destroy();
    }
}

int fetch(const char *url)
{
    ICargasBindingProxy proxy(url, strictMode);
    carga__Protocolos protocolo;
    int carga = 41;
    protocolo.protocoloIntegracaoCarga = &carga;
    _tempuri__BuscarCarga request;
    request.protocolo = &protocolo;
    _tempuri__BuscarCargaResponse response;
    if (proxy.BuscarCarga(&request, response) != SOAP_OK) {
        proxy.soap_stream_fault(std::cerr);
        return 1;
    }
    const auto *result = response.BuscarCargaResult;
    if (!result || !result->Objeto || result->Objeto->CargaIntegracao.empty() || !result->Objeto->CargaIntegracao[0]) {
        std::cerr << "gsoap_peer: the answer holds no load\n";
        return 1;
    }
    serialise(std::cout, [&](struct soap *context) {
        soap_write_carga__CargaIntegracao(context, result->Objeto->CargaIntegracao[0]);
    });
    std::cout.flush();
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 3 && std::strcmp(argv[1], "serve") == 0)
        return serve(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "fetch") == 0)
        return fetch(argv[2]);
    std::fprintf(stderr, "usage: gsoap_peer serve DUMPFILE | gsoap_peer fetch URL\n");
    return 2;
}
