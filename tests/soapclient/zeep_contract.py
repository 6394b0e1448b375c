#!/usr/bin/python3
"""Reads our WSDL documents with python3-zeep, a SOAP toolkit we did not write.

  zeep_contract.py operations WSDL...   one line per WSDL: the service's name and its operations
  zeep_contract.py request WSDL         zeep's request envelope for a sample AdicionarCarga
"""
import sys

import zeep
from lxml import etree


def binding(client):
    service = next(iter(client.wsdl.services.values()))
    port = next(iter(service.ports.values()))
    return port.binding


def operations(paths):
    for path in paths:
        client = zeep.Client(path)
        b = binding(client)
        print(b.name.localname.removesuffix('Binding'), ' '.join(sorted(b._operations.keys())))


def request(path):
    client = zeep.Client(path)
    service = next(iter(client.wsdl.services.values()))
    port = next(iter(service.ports.values()))
    proxy = client.bind(service.name, port.name)
    # The same load as the C++ test builds.
    message = client.create_message(proxy, 'AdicionarCarga', cargaIntegracao={
        'ContemCargaPerigosa': True,
        'CodigoBooking': 7,
        'DiasRestricaoEntrega': {'DiaSemana': ['Sabado']},
        'Lacres': {'string': ['L1', 'L2']},
        'NumeroCarga': 'C-1',
        'PesoBruto': '12.5',
        'Remetente': {'CPFCNPJ': '12345678000199', 'TipoPessoa': 'Juridica'},
        'TipoPedido': 'Coleta',
    })
    sys.stdout.write(etree.tostring(message, encoding='unicode'))


if __name__ == '__main__':
    if sys.argv[1] == 'operations':
        operations(sys.argv[2:])
    else:
        request(sys.argv[2])
