#!/usr/bin/python3
"""The CargaIntegracao benchmark on Debian's python3-zeep: the record our
writer produced (every field assigned) is read once, then written COUNT times
into one document and read back, as transport_bench does.

  zeep_carga.py WSDL SAMPLE_XML COUNT
"""
import sys
import time

try:
    import zeep
    from lxml import etree
except ImportError:
    print('python3-zeep is not installed (Debian package python3-zeep): zeep figures skipped')
    sys.exit(0)

NS = 'http://schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor.WebService.Carga'

wsdl, sample, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
client = zeep.Client(wsdl)
carga_type = client.get_type('{%s}CargaIntegracao' % NS)
value = carga_type.parse_xmlelement(etree.parse(sample).getroot(), client.wsdl.types)

start, cpu = time.perf_counter(), time.process_time()
root = etree.Element('Cargas')
for _ in range(count):
    carga_type.render(etree.SubElement(root, etree.QName(NS, 'CargaIntegracao')), value)
data = etree.tostring(root)
write_ms = (time.perf_counter() - start) * 1000
write_cpu = (time.process_time() - cpu) * 1000

start, cpu = time.perf_counter(), time.process_time()
read = [carga_type.parse_xmlelement(child, client.wsdl.types) for child in etree.fromstring(data)]
read_ms = (time.perf_counter() - start) * 1000
read_cpu = (time.process_time() - cpu) * 1000
assert len(read) == count
print('zeep CargaIntegracao x %d (%.1f MB)  write %8.1f ms   read %8.1f ms   total %8.1f ms'
      '   (processor: write %.1f, read %.1f, total %.1f ms)' %
      (count, len(data) / 1e6, write_ms, read_ms, write_ms + read_ms, write_cpu, read_cpu, write_cpu + read_cpu))
