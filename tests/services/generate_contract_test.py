#!/usr/bin/python3
"""Checks of the contract generator: errors name the line, shared
enumerations reach the modules that declare them. Usage: generate_contract_test.py GENERATOR"""

import os
import subprocess
import sys
import tempfile
import unittest

GENERATOR = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), '..', '..', 'services', 'generate_contract.py')

ENUMERATIONS = '''# shared
in dc:Dominio.Enumeradores
enum UnidadeMedida (Um as UnidadeMedida2, Dois): M3, KG,
  TON
enum SoDois (Dois): A, B
'''


def run(contract, enumerations=ENUMERATIONS):
    with tempfile.TemporaryDirectory() as tmp:
        enums = os.path.join(tmp, 'enumerations.contract')
        with open(enums, 'w', encoding='utf-8') as f:
            f.write(enumerations)
        path = os.path.join(tmp, 'Mod.contract')
        with open(path, 'w', encoding='utf-8') as f:
            f.write(contract)
        result = subprocess.run([sys.executable, GENERATOR, '--enumerations', enums, '--contract', path,
                                 '--out', os.path.join(tmp, 'out')], capture_output=True, text=True)
        outputs = {}
        for root, _, files in os.walk(os.path.join(tmp, 'out')):
            for name in files:
                with open(os.path.join(root, name), encoding='utf-8') as f:
                    outputs[name] = f.read()
        return result.returncode, result.stderr, outputs


class GeneratorTest(unittest.TestCase):
    def test_errors_name_the_line(self):
        cases = [
            ('class X\n', 'must begin with "module NAME"'),
            ('module Um\nin "urn:a"\nclass X\n  a: Nada\n', 'Mod.contract:4: unknown type Nada'),
            ('module Um\nin "urn:a"\nclass X\n  a: int\n  a: string\n', 'Mod.contract:5: field a twice'),
            ('module Um\nin "urn:a"\nclass Y : X\nclass X\n', 'Mod.contract:3: base X must be a class declared before'),
            ('module Um\nenum SoDois\n', 'does not list module Um'),
            ('module Um\nin "urn:a"\nclass X\n  a: int item=b\n', 'item= on a field that is not an array'),
            ('module Um\nclass X\n', 'no namespace'),
            ('module Um\ninterface I {1} ns=tempuri\n', 'expected "interface NAME'),
            ('module Um\nfoo\n', 'unknown declaration foo'),
        ]
        for contract, message in cases:
            with self.subTest(message=message):
                code, err, _ = run(contract)
                self.assertNotEqual(code, 0)
                self.assertIn(message, err)

    def test_shared_enumerations_and_renames(self):
        code, err, out = run('module Um\n# the module\'s copies\nenumerations\n')
        self.assertEqual(code, 0, err)
        cpp = out['Um.cpp']
        self.assertIn('{S::SimpleType, &types::UnidadeMedida2, 0, "UnidadeMedida2", "UnidadeMedida", nullptr, 0}', cpp)
        self.assertIn('"http://schemas.datacontract.org/2004/07/Dominio.Enumeradores"', cpp)
        self.assertNotIn('SoDois', cpp)
        self.assertIn('using UnidadeMedida2 = ::services::enums::UnidadeMedida;', out['Um.h'])

        code, err, out = run('module Dois\nenum SoDois\nenum UnidadeMedida\n')
        self.assertEqual(code, 0, err)
        cpp = out['Dois.cpp']
        self.assertLess(cpp.index('&types::SoDois'), cpp.index('&types::UnidadeMedida,'))
        self.assertIn('"UnidadeMedida", "", nullptr', cpp)

    def test_quoted_hash_is_not_a_comment(self):
        code, err, out = run('module Um\ninterface I {FBC15975-7967-BAC4-3087-4AD43087F34B} ns="urn:x" '
                             'encoding=utf-8 action="urn:x#%operationName%" rpc  # comment\n  Op(a: int)\n')
        self.assertEqual(code, 0, err)
        self.assertIn('"urn:x#%operationName%"', out['Um.cpp'])
        self.assertNotIn('InvokeOptions', out['Um.cpp'])

    def test_shared_enumeration_file_errors(self):
        code, err, _ = run('module Um\n', 'in dc:X\nenum A (Um): a, a\n')
        self.assertNotEqual(code, 0)
        self.assertIn('member a twice', err)


if __name__ == '__main__':
    unittest.main()
