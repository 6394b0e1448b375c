#!/usr/bin/python3
"""Reads WSDL documents with python3-zeep, a SOAP toolkit we did not write,
and prints what it will send and expect for every operation:

  INTERFACE OPERATION in=PART,PART,... out=PART,PART,...

SOAP bindings list the parts (rpc) or the wrapper's child elements
(document); the plain HTTP bindings list their parameters and "result" when
an answer is declared. The service is taken as the document declares it.
"""
import sys

import zeep
from zeep.wsdl.bindings.http import HttpBinding


def names(message):
    if hasattr(message, 'body'):  # SOAP: an rpc message without parts has no body
        return [] if message.body is None else [name for name, _ in message.body.type.elements]
    return list(message.message.parts.keys())


def main(paths):
    for path in paths:
        client = zeep.Client(path)
        service = next(iter(client.wsdl.services.values()))
        port = next(iter(service.ports.values()))
        binding = port.binding
        interface = binding.name.localname.removesuffix('Binding')
        http = isinstance(binding, HttpBinding)
        for name, operation in sorted(binding._operations.items()):
            inputs = names(operation.input)
            if operation.output is None:
                outputs = []
            elif http:
                outputs = ['result']
            else:
                outputs = names(operation.output)
            print(f"{interface} {name} in={','.join(inputs)} out={','.join(outputs)}")


if __name__ == '__main__':
    main(sys.argv[1:])
